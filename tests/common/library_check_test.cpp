// A library's headers judged before it is mapped: malformed headers of
// every kind against a small image, real files (a test module whole, cut
// short, built for another processor, with its dynamic section outside its
// loaded segments or past the file's end, and things that are no library),
// and the system's own libraries, which pass.
#include "common/library_check.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/library_image.h"
#include "tests/common/spoilt_library.h"
#include "tests/common/test_dir.h"

namespace {

using vrl::ElfVerdict;
using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);

std::string TestModule() { return std::string(VRL_BINARY_DIR) + "/tests/common/vrlarc_good.so"; }

// The libraries this test program runs with, as the loader lists them.
std::vector<std::string> LoadedLibraries() {
  std::vector<std::string> paths;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
          static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &paths);
  return paths;
}

// The path of the loaded library whose file name starts with `name`.
std::string LoadedLibrary(const std::string& name) {
  for (const std::string& p : LoadedLibraries())
    if (p.find("/" + name) != std::string::npos) return p;
  return "";
}

// The loader's page size, and the end of the page holding the byte before
// `end`.
uint64_t Page() { return static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)); }
uint64_t PagesEnd(uint64_t end) { return (end + Page() - 1) & ~(Page() - 1); }

// A library image as this build makes them, 0x300 bytes: the ELF header,
// three program headers (two loadable segments that end at the file's
// end, and the dynamic section inside the second), zeros after them.
struct Image {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(0x300, 0);
  Ehdr& Header() { return *reinterpret_cast<Ehdr*>(bytes.data()); }
  Phdr& Program(size_t i) { return *reinterpret_cast<Phdr*>(bytes.data() + sizeof(Ehdr) + i * sizeof(Phdr)); }
  // The third segment made the relocated range at [vaddr, vaddr + size).
  void Relro(uint64_t vaddr, uint64_t size) {
    Program(2).p_type = PT_GNU_RELRO;
    Program(2).p_vaddr = vaddr;
    Program(2).p_memsz = size;
  }
  Image() {
    Ehdr& h = Header();
    std::memcpy(h.e_ident, ELFMAG, SELFMAG);
    h.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    h.e_ident[EI_DATA] = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    h.e_ident[EI_VERSION] = EV_CURRENT;
    h.e_type = ET_DYN;
    h.e_machine = vrltest::LibraryImage::HostMachine();
    h.e_version = EV_CURRENT;
    h.e_phoff = sizeof(Ehdr);
    h.e_ehsize = sizeof(Ehdr);
    h.e_phentsize = sizeof(Phdr);
    h.e_phnum = 3;
    Program(0) = Phdr{};
    Program(0).p_type = PT_LOAD;
    Program(0).p_filesz = Program(0).p_memsz = 0x200;
    Program(1) = Phdr{};
    Program(1).p_type = PT_LOAD;
    Program(1).p_offset = Program(1).p_vaddr = 0x200;
    Program(1).p_filesz = 0x100;
    Program(1).p_memsz = 0x1000;
    Program(2) = Phdr{};
    Program(2).p_type = PT_DYNAMIC;
    Program(2).p_offset = Program(2).p_vaddr = 0x280;
    Program(2).p_filesz = Program(2).p_memsz = 0x80;
  }
};

TEST(LibraryCheck, MalformedHeadersGetTheirVerdict) {
  const struct Case {
    const char* what;
    std::function<void(Image&)> change;
    ElfVerdict verdict;
    size_t size = 0x300;     // the file's size
    size_t head = SIZE_MAX;  // how much of it was read (all)
  } cases[] = {
      {"as made", [](Image&) {}, ElfVerdict::kOk},
      {"empty", [](Image&) {}, ElfVerdict::kNotElf, 0},
      {"three bytes of the mark", [](Image&) {}, ElfVerdict::kNotElf, 3},
      {"another mark", [](Image& i) { i.bytes[1] = 'M'; }, ElfVerdict::kNotElf},
      {"the mark alone", [](Image&) {}, ElfVerdict::kCutShort, 4},
      {"the header cut", [](Image&) {}, ElfVerdict::kCutShort, sizeof(Ehdr) - 1},
      {"the program headers cut", [](Image&) {}, ElfVerdict::kCutShort, sizeof(Ehdr) + 2 * sizeof(Phdr)},
      {"the last segment cut by a byte", [](Image&) {}, ElfVerdict::kCutShort, 0x2FF},
      {"the other class", [](Image& i) { i.bytes[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64; },
       ElfVerdict::kOtherClass},
      {"no class", [](Image& i) { i.bytes[EI_CLASS] = 7; }, ElfVerdict::kBadHeaders},
      {"the other byte order",
       [](Image& i) { i.bytes[EI_DATA] = i.bytes[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB; },
       ElfVerdict::kOtherEncoding},
      {"no byte order", [](Image& i) { i.bytes[EI_DATA] = 0; }, ElfVerdict::kBadHeaders},
      {"another machine", [](Image& i) { i.Header().e_machine = i.Header().e_machine == EM_ARM ? EM_X86_64 : EM_ARM; },
       ElfVerdict::kOtherMachine},
      {"identification version 0", [](Image& i) { i.bytes[EI_VERSION] = 0; }, ElfVerdict::kBadHeaders},
      {"header version 2", [](Image& i) { i.Header().e_version = 2; }, ElfVerdict::kBadHeaders},
      {"a short header size", [](Image& i) { i.Header().e_ehsize = 16; }, ElfVerdict::kBadHeaders},
      {"another entry size", [](Image& i) { i.Header().e_phentsize = sizeof(Phdr) - 8; }, ElfVerdict::kBadHeaders},
      {"no program headers", [](Image& i) { i.Header().e_phnum = 0; }, ElfVerdict::kBadHeaders},
      {"the count kept elsewhere", [](Image& i) { i.Header().e_phnum = PN_XNUM; }, ElfVerdict::kBadHeaders},
      {"a table past the end", [](Image& i) { i.Header().e_phoff = 0x2F0; }, ElfVerdict::kCutShort},
      {"a table whose end wraps around", [](Image& i) { i.Header().e_phoff = ~decltype(i.Header().e_phoff){0} - 8; },
       ElfVerdict::kCutShort},
      {"a table beyond what was read", [](Image&) {}, ElfVerdict::kBadHeaders, 0x300, sizeof(Ehdr) + sizeof(Phdr)},
      {"a segment past the end", [](Image& i) { i.Program(0).p_filesz = 0x301; }, ElfVerdict::kCutShort},
      {"a segment whose end wraps around",
       [](Image& i) { i.Program(1).p_filesz = ~decltype(i.Program(1).p_filesz){0} - 0x100; }, ElfVerdict::kCutShort},
      {"a segment that starts past the end", [](Image& i) { i.Program(1).p_offset = 0x400; }, ElfVerdict::kCutShort},
      {"nothing to load", [](Image& i) { i.Program(0).p_type = i.Program(1).p_type = PT_NOTE; },
       ElfVerdict::kBadHeaders},
      {"a segment whose memory wraps around",
       [](Image& i) { i.Program(1).p_memsz = ~decltype(i.Program(1).p_memsz){0} - 0x100; }, ElfVerdict::kBadHeaders},
      {"a segment with more bytes in the file than in memory", [](Image& i) { i.Program(0).p_memsz = 0x100; },
       ElfVerdict::kBadHeaders},
      {"a segment overlapping the one before", [](Image& i) { i.Program(1).p_vaddr = 0x1C0; }, ElfVerdict::kBadHeaders},
      // The dynamic section is read where it is mapped, once mapped.
      {"the dynamic section past every loaded segment", [](Image& i) { i.Program(2).p_vaddr = 0x2000; },
       ElfVerdict::kOutsideLoads},
      {"the dynamic section starting inside, running past the end", [](Image& i) { i.Program(2).p_vaddr = 0x11C0; },
       ElfVerdict::kOutsideLoads},
      {"the dynamic section across two loaded segments", [](Image& i) { i.Program(2).p_vaddr = 0x1C0; },
       ElfVerdict::kOutsideLoads},
      {"the dynamic section whose end wraps around",
       [](Image& i) { i.Program(2).p_memsz = ~decltype(i.Program(2).p_memsz){0} - 0x100; }, ElfVerdict::kOutsideLoads},
      {"an empty dynamic section where the loaded segments end: an entry is read there",
       [](Image& i) { i.Program(2).p_vaddr = 0x1200, i.Program(2).p_memsz = 0; }, ElfVerdict::kOutsideLoads},
      {"the dynamic section in zero-filled memory: mapped", [](Image& i) { i.Program(2).p_vaddr = 0x800; },
       ElfVerdict::kOk},
      {"the dynamic section past the end of the file", [](Image& i) { i.Program(2).p_offset = 0x10000; },
       ElfVerdict::kOutsideFile},
      {"the dynamic section running past the end of the file", [](Image& i) { i.Program(2).p_offset = 0x2C0; },
       ElfVerdict::kOutsideFile},
      {"the dynamic section whose file end wraps around",
       [](Image& i) { i.Program(2).p_filesz = ~decltype(i.Program(2).p_filesz){0} - 0x100; }, ElfVerdict::kOutsideFile},
      // The program header table is read as long as the header counts it.
      {"a program header table shorter than its count, the count reaching past",
       [](Image& i) { i.Program(2).p_type = PT_PHDR, i.Program(2).p_vaddr = 0x1180, i.Program(2).p_memsz = 0x10; },
       ElfVerdict::kOutsideLoads},
      {"a program header table inside the first segment",
       [](Image& i) { i.Program(2).p_type = PT_PHDR, i.Program(2).p_offset = i.Program(2).p_vaddr = sizeof(Ehdr); },
       ElfVerdict::kOk},
      // Of the thread-local data only the initial image is read.
      {"thread-local data past every loaded segment",
       [](Image& i) { i.Program(2).p_type = PT_TLS, i.Program(2).p_vaddr = 0x2000; }, ElfVerdict::kOutsideLoads},
      {"thread-local zeros past the loaded segments: allocated, not read",
       [](Image& i) { i.Program(2).p_type = PT_TLS, i.Program(2).p_vaddr = 0x11C0, i.Program(2).p_filesz = 0x40; },
       ElfVerdict::kOk},
      {"thread-local data with an image larger than its block",
       [](Image& i) { i.Program(2).p_type = PT_TLS, i.Program(2).p_memsz = 0x40; }, ElfVerdict::kBadHeaders},
      {"thread-local data aligned to no power of two",
       [](Image& i) { i.Program(2).p_type = PT_TLS, i.Program(2).p_align = 24; }, ElfVerdict::kBadHeaders},
      // The relocated range is protected in whole pages: from the page of
      // its start to the page of its end, that one left out.
      {"the relocated range running on to its segment's last page end",
       [](Image& i) { i.Relro(0x280, PagesEnd(0x1200) - 0x280); }, ElfVerdict::kOk},
      {"the relocated range running a byte into the page after: that page is not protected",
       [](Image& i) { i.Relro(0x280, PagesEnd(0x1200) - 0x280 + 1); }, ElfVerdict::kOk},
      {"the relocated range running a page past its segment's pages",
       [](Image& i) { i.Relro(0x280, PagesEnd(0x1200) - 0x280 + Page()); }, ElfVerdict::kOutsideLoads},
      {"the relocated range within a page past every segment's pages: nothing protected, still refused",
       [](Image& i) { i.Relro(PagesEnd(0x1200) + 0x10, 0x10); }, ElfVerdict::kOutsideLoads},
      {"an empty relocated range past every segment: nothing is protected", [](Image& i) { i.Relro(0x40000000, 0); },
       ElfVerdict::kOk},
      {"the relocated range whose end wraps around",
       [](Image& i) { i.Relro(0x280, ~decltype(i.Program(2).p_memsz){0} - 0x100); }, ElfVerdict::kOutsideLoads},
      {"a segment nothing reads reaching past the end: no harm",
       [](Image& i) { i.Program(2).p_type = PT_GNU_STACK, i.Program(2).p_offset = 0x10000; }, ElfVerdict::kOk},
  };
  for (const Case& c : cases) {
    Image image;
    c.change(image);
    const size_t head = c.head < c.size ? c.head : c.size;
    uint32_t segment = 0xFFFFFFFF;
    EXPECT_EQ(vrl::CheckElfHeaders(image.bytes.data(), head, c.size, &segment), c.verdict) << c.what;
    const bool outside = c.verdict == ElfVerdict::kOutsideLoads || c.verdict == ElfVerdict::kOutsideFile;
    EXPECT_EQ(segment, outside ? image.Program(2).p_type : PT_NULL) << c.what;
  }
  // A head longer than the file it came from counts only as far as the file.
  Image image;
  EXPECT_EQ(vrl::CheckElfHeaders(image.bytes.data(), image.bytes.size(), 0x2FF), ElfVerdict::kCutShort);
  EXPECT_EQ(vrl::CheckElfHeaders(nullptr, 64, 0x300), ElfVerdict::kNotElf);
}

TEST(LibraryCheck, EverySegmentTheLoaderReadsLiesInsideALoadedOne) {
  for (const uint32_t type :
       {PT_DYNAMIC, PT_INTERP, PT_NOTE, PT_PHDR, PT_TLS, PT_GNU_EH_FRAME, PT_GNU_RELRO, PT_GNU_PROPERTY}) {
    Image image;
    image.Program(2).p_type = type;
    EXPECT_EQ(vrl::CheckElfHeaders(image.bytes.data(), image.bytes.size(), image.bytes.size()), ElfVerdict::kOk)
        << type;
    image.Program(2).p_vaddr = 0x2000;
    uint32_t segment = PT_NULL;
    EXPECT_EQ(vrl::CheckElfHeaders(image.bytes.data(), image.bytes.size(), image.bytes.size(), &segment),
              ElfVerdict::kOutsideLoads)
        << type;
    EXPECT_EQ(segment, type);
    // The refusal names what the segment holds, the verb agreeing with it.
    const std::string why = vrl::ElfVerdictText(ElfVerdict::kOutsideLoads, type);
    const bool many = type == PT_NOTE || type == PT_GNU_PROPERTY;
    EXPECT_EQ(why.rfind("its ", 0), 0u) << why;
    EXPECT_NE(why.find(many ? "notes lie outside its loaded segments" : " lies outside its loaded segments"),
              std::string::npos)
        << why;
  }
}

TEST(LibraryCheck, FilesAreJudgedFromTheirHeaders) {
  vrltest::TempDir dir;
  const std::string cut = dir / "cut.so", other = dir / "other.so", text = dir / "text.so", fifo = dir / "fifo.so";
  const std::string stray = dir / "stray.so", beyond = dir / "beyond.so";
  std::filesystem::copy_file(TestModule(), cut);
  vrltest::CutShort(cut);
  std::filesystem::copy_file(TestModule(), other);
  vrltest::ForAnotherMachine(other);
  std::filesystem::copy_file(TestModule(), stray);
  ASSERT_TRUE(vrltest::MoveDynamicOutsideLoads(stray));
  std::filesystem::copy_file(TestModule(), beyond);
  ASSERT_TRUE(vrltest::MoveDynamicPastFileEnd(beyond));
  // The system's own bzip2 library, its dynamic section moved the same way.
  const std::string bz2 = LoadedLibrary("libbz2.so"), bz2_stray = dir / "bz2_stray.so";
  ASSERT_NE(bz2, "");
  std::filesystem::copy_file(bz2, bz2_stray);
  ASSERT_TRUE(vrltest::MoveDynamicOutsideLoads(bz2_stray));
  const std::string size = std::to_string(std::filesystem::file_size(TestModule()));
  std::ofstream(text) << "this is a text file, not a library\n";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string refusal;
  } cases[] = {
      {TestModule(), ""},
      {cut, "the file is cut short (3000 bytes)"},
      {other, "it is built for another machine"},
      {stray, "its dynamic section lies outside its loaded segments"},
      {bz2_stray, "its dynamic section lies outside its loaded segments"},
      {beyond, "its dynamic section lies past the end of the file (" + size + " bytes)"},
      {text, "it is not a library"},
      {fifo, "it is not a regular file"},
      {dir.Path(), "it is not a regular file"},
      {dir / "missing.so", "it cannot be read (No such file or directory)"},
  };
  for (const auto& c : cases) EXPECT_EQ(vrl::LibraryRefusal(c.path), c.refusal) << c.path;
}

}  // namespace

// The system's libraries as installed (the C library, the bzip2 library the
// map and demo code runs on, and the rest this program was loaded with)
// pass: the check refuses damaged files, not real ones.
TEST(LibraryCheck, RealLibrariesPass) {
  EXPECT_NE(LoadedLibrary("libc.so"), "") << "the C library is among the loaded ones";
  EXPECT_NE(LoadedLibrary("libbz2.so"), "") << "the bzip2 library is among the loaded ones";
  for (const std::string& path : LoadedLibraries()) EXPECT_EQ(vrl::LibraryRefusal(path), "") << path;
}
