#include "common/library_check.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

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

}  // namespace

ElfVerdict CheckElfHeaders(const uint8_t* head, size_t head_size, uint64_t file_size) {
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
  bool loads = false;
  for (size_t i = 0; i < eh.e_phnum; ++i) {
    Phdr ph;
    std::memcpy(&ph, head + eh.e_phoff + i * sizeof(Phdr), sizeof ph);
    if (ph.p_type != PT_LOAD) continue;
    loads = true;
    if (!Within(ph.p_offset, ph.p_filesz, file_size)) return ElfVerdict::kCutShort;
  }
  return loads ? ElfVerdict::kOk : ElfVerdict::kBadHeaders;
}

const char* ElfVerdictText(ElfVerdict verdict) {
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
  }
  return "its headers are damaged";
}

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
  std::vector<uint8_t> head(size < kElfHeadBytes ? static_cast<size_t>(size) : kElfHeadBytes);
  size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  // A file that shrank while it was read is judged by what it held.
  const ElfVerdict verdict = CheckElfHeaders(head.data(), got, got < head.size() ? got : size);
  if (verdict == ElfVerdict::kOk) return {};
  std::string why = ElfVerdictText(verdict);
  if (verdict == ElfVerdict::kCutShort) why += " (" + std::to_string(size) + " bytes)";
  return why;
}

}  // namespace vrl
