#include "common/library_check.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/library_tables.h"

namespace vrl {

namespace {

// What this build runs: its ELF class, byte order and processor.
using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
constexpr unsigned char kHostClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
static_assert(sizeof(Ehdr) == (kHostClass == ELFCLASS64 ? 64 : 52));
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kHostEncoding = ELFDATA2LSB;
#else
constexpr unsigned char kHostEncoding = ELFDATA2MSB;
#endif
#if defined(__x86_64__)
constexpr uint16_t kHostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kHostMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kHostMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t kHostMachine = EM_ARM;
#elif defined(__riscv)
constexpr uint16_t kHostMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr uint16_t kHostMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr uint16_t kHostMachine = EM_S390;
#else
#error "The ELF machine of this processor is not known here: add it."
#endif

// Whether [offset, offset + size) lies within `limit` bytes.
bool Within(uint64_t offset, uint64_t size, uint64_t limit) { return offset <= limit && size <= limit - offset; }

// The highest address of this build's address space.
constexpr uint64_t kAddressMax = sizeof(ElfW(Addr)) == 8 ? UINT64_MAX : UINT32_MAX;

// How many bytes of a segment of this type the loader (or the unwinder,
// through the loader's table) reads from where the segment is mapped, or 0
// for a type nothing reads there. The dynamic section is read entry by
// entry to its end mark, so at least one entry; the program header table
// as many entries as the header counts; of the thread-local data only the
// initial image, copied into each thread's block.
uint64_t BytesReadInMemory(const Phdr& ph, uint16_t phnum) {
  switch (ph.p_type) {
    case PT_DYNAMIC:
      return std::max<uint64_t>(ph.p_memsz, sizeof(ElfW(Dyn)));
    case PT_PHDR:
      return std::max<uint64_t>(ph.p_memsz, uint64_t{phnum} * sizeof(Phdr));
    case PT_TLS:
      return ph.p_filesz;
    case PT_INTERP:
    case PT_NOTE:
    case PT_GNU_EH_FRAME:
    case PT_GNU_RELRO:
    case PT_GNU_PROPERTY:
      return ph.p_memsz;
    default:
      return 0;
  }
}

// Whether [vaddr, vaddr + size) lies inside the memory of one loadable
// segment of the table.
bool InsideOneLoad(const std::vector<Phdr>& table, uint64_t vaddr, uint64_t size) {
  for (const Phdr& load : table)
    if (load.p_type == PT_LOAD && vaddr >= load.p_vaddr && Within(vaddr - load.p_vaddr, size, load.p_memsz))
      return true;
  return false;
}

// Whether the pages the loader protects after relocation lie in the pages
// of one loadable segment. The loader maps each segment in whole pages and
// protects the relocated range from the page its start lies in to the page
// its end lies in (that one left out), so a range whose end runs past its
// segment's memory into the segment's last page (as several linkers make
// it) protects only that segment's pages. The range's first page is one of
// the segment's too, even where nothing is protected.
bool RelroInsideOneLoad(const std::vector<Phdr>& table, const Phdr& relro, uint64_t page) {
  if (!Within(relro.p_vaddr, relro.p_memsz, kAddressMax)) return false;
  const uint64_t first = relro.p_vaddr & ~(page - 1);
  const uint64_t end = (relro.p_vaddr + relro.p_memsz) & ~(page - 1);
  for (const Phdr& load : table) {
    if (load.p_type != PT_LOAD) continue;
    const uint64_t load_first = load.p_vaddr & ~(page - 1);
    const uint64_t load_end = load.p_vaddr + load.p_memsz;  // no wrap: checked with the loadable segments
    const uint64_t load_pages_end =
        load_end > kAddressMax - (page - 1) ? kAddressMax : (load_end + page - 1) & ~(page - 1);
    if (first >= load_first && first < load_pages_end && end <= load_pages_end) return true;
  }
  return false;
}

// The size of the pages the loader maps and protects on this machine.
uint64_t LoaderPageSize() {
  const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 && (page & (page - 1)) == 0 ? static_cast<uint64_t>(page) : 4096;
}

}  // namespace

ElfVerdict CheckElfHeaders(const uint8_t* head, size_t head_size, uint64_t file_size, uint32_t* segment) {
  if (segment != nullptr) *segment = PT_NULL;
  if (head == nullptr) head_size = 0;
  if (head_size > file_size) head_size = static_cast<size_t>(file_size);
  if (head_size < SELFMAG || std::memcmp(head, ELFMAG, SELFMAG) != 0) return ElfVerdict::kNotElf;
  if (head_size <= EI_CLASS) return ElfVerdict::kCutShort;
  if (head[EI_CLASS] != kHostClass)
    return head[EI_CLASS] == ELFCLASS32 || head[EI_CLASS] == ELFCLASS64 ? ElfVerdict::kOtherClass
                                                                        : ElfVerdict::kBadHeaders;
  if (head_size <= EI_DATA) return ElfVerdict::kCutShort;
  if (head[EI_DATA] != kHostEncoding)
    return head[EI_DATA] == ELFDATA2LSB || head[EI_DATA] == ELFDATA2MSB ? ElfVerdict::kOtherEncoding
                                                                        : ElfVerdict::kBadHeaders;
  if (head_size < sizeof(Ehdr)) return ElfVerdict::kCutShort;
  Ehdr eh;
  std::memcpy(&eh, head, sizeof eh);
  if (eh.e_machine != kHostMachine) return ElfVerdict::kOtherMachine;
  if (eh.e_ident[EI_VERSION] != EV_CURRENT || eh.e_version != EV_CURRENT || eh.e_ehsize < sizeof(Ehdr) ||
      eh.e_phentsize != sizeof(Phdr) || eh.e_phnum == 0 || eh.e_phnum == PN_XNUM)
    return ElfVerdict::kBadHeaders;
  const uint64_t table_size = uint64_t{eh.e_phnum} * sizeof(Phdr);
  if (!Within(eh.e_phoff, table_size, file_size)) return ElfVerdict::kCutShort;
  if (!Within(eh.e_phoff, table_size, head_size)) return ElfVerdict::kBadHeaders;
  std::vector<Phdr> table(eh.e_phnum);
  std::memcpy(table.data(), head + eh.e_phoff, table_size);
  // The loadable segments: their bytes in the file, their memory in the
  // address space, in rising order without overlap (the loader reserves
  // the range from the first to the last and maps each one into it).
  bool loads = false;
  uint64_t loaded_end = 0;
  for (const Phdr& ph : table) {
    if (ph.p_type != PT_LOAD) continue;
    if (!Within(ph.p_offset, ph.p_filesz, file_size)) return ElfVerdict::kCutShort;
    if (ph.p_filesz > ph.p_memsz || !Within(ph.p_vaddr, ph.p_memsz, kAddressMax)) return ElfVerdict::kBadHeaders;
    if (loads && ph.p_vaddr < loaded_end) return ElfVerdict::kBadHeaders;
    loads = true;
    loaded_end = ph.p_vaddr + ph.p_memsz;
  }
  if (!loads) return ElfVerdict::kBadHeaders;
  // The segments read before any of the library's code runs.
  for (const Phdr& ph : table) {
    // Each thread's block is the initial image followed by zeros, aligned
    // as the segment says.
    if (ph.p_type == PT_TLS && (ph.p_filesz > ph.p_memsz || (ph.p_align & (ph.p_align - 1)) != 0))
      return ElfVerdict::kBadHeaders;
    const uint64_t in_memory = BytesReadInMemory(ph, eh.e_phnum);
    if (in_memory == 0) continue;
    const bool in_file = Within(ph.p_offset, ph.p_filesz, file_size);
    const bool inside = ph.p_type == PT_GNU_RELRO ? RelroInsideOneLoad(table, ph, LoaderPageSize())
                                                  : InsideOneLoad(table, ph.p_vaddr, in_memory);
    if (!in_file || !inside) {
      if (segment != nullptr) *segment = ph.p_type;
      return in_file ? ElfVerdict::kOutsideLoads : ElfVerdict::kOutsideFile;
    }
  }
  return ElfVerdict::kOk;
}

namespace {

// What a segment of this type holds, in a few words.
const char* SegmentText(uint32_t segment) {
  switch (segment) {
    case PT_DYNAMIC:
      return "its dynamic section";
    case PT_INTERP:
      return "its interpreter's name";
    case PT_NOTE:
      return "its notes";
    case PT_PHDR:
      return "its program header table";
    case PT_TLS:
      return "its thread-local data";
    case PT_GNU_EH_FRAME:
      return "its unwind table";
    case PT_GNU_RELRO:
      return "its range protected after relocation";
    case PT_GNU_PROPERTY:
      return "its property notes";
    default:
      return "a segment";
  }
}

// The verb for what a segment of this type holds: notes are many.
const char* Lie(uint32_t segment) { return segment == PT_NOTE || segment == PT_GNU_PROPERTY ? " lie" : " lies"; }

}  // namespace

std::string ElfVerdictText(ElfVerdict verdict, uint32_t segment) {
  switch (verdict) {
    case ElfVerdict::kOk:
      return "it is a library this build can load";
    case ElfVerdict::kNotElf:
      return "it is not a library";
    case ElfVerdict::kOtherClass:
    case ElfVerdict::kOtherEncoding:
    case ElfVerdict::kOtherMachine:
      return "it is built for another machine";
    case ElfVerdict::kBadHeaders:
      return "its headers are damaged";
    case ElfVerdict::kCutShort:
      return "the file is cut short";
    case ElfVerdict::kOutsideLoads:
      return std::string(SegmentText(segment)) + Lie(segment) + " outside its loaded segments";
    case ElfVerdict::kOutsideFile:
      return std::string(SegmentText(segment)) + Lie(segment) + " past the end of the file";
  }
  return "its headers are damaged";
}

namespace {

// Reads up to `count` bytes of the file at `offset`; how many it read.
size_t ReadUpTo(int fd, uint64_t offset, uint8_t* out, size_t count) {
  size_t got = 0;
  while (got < count && offset + got <= static_cast<uint64_t>(INT64_MAX)) {
    const ssize_t n = ::pread(fd, out + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

}  // namespace

std::string LibraryRefusal(const std::string& path) {
  // Without waiting: a pipe of that name does not hold the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::string("it cannot be read (") + std::strerror(errno) + ")";
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return "it is not a regular file";
  }
  const uint64_t size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  const LibraryFileReader read = [fd](uint64_t offset, uint8_t* out, size_t count) {
    return ReadUpTo(fd, offset, out, count) == count;
  };
  std::vector<uint8_t> head(size < kElfHeadBytes ? static_cast<size_t>(size) : kElfHeadBytes);
  const size_t got = ReadUpTo(fd, 0, head.data(), head.size());
  // A file that shrank while it was read is judged by what it held.
  uint32_t segment = PT_NULL;
  const ElfVerdict verdict = CheckElfHeaders(head.data(), got, got < head.size() ? got : size, &segment);
  std::string why;
  if (verdict != ElfVerdict::kOk) {
    why = ElfVerdictText(verdict, segment);
    if (verdict == ElfVerdict::kCutShort || verdict == ElfVerdict::kOutsideFile)
      why += " (" + std::to_string(size) + " bytes)";
  } else {
    why = DynamicTablesRefusal(head.data(), got, read);
  }
  ::close(fd);
  return why;
}

}  // namespace vrl
