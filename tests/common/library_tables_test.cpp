// The tables a library's dynamic section points to, judged before it is
// mapped: a small image with every table, each table (or a relocation's
// target, or a routine) moved out of the loaded segment or given counts
// that do not fit, read from a file as the loaders read it; real libraries
// from the test modules spoilt the same way.
#include "common/library_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/library_check.h"
#include "tests/common/library_image.h"
#include "tests/common/spoilt_library.h"
#include "tests/common/test_dir.h"

namespace {

using vrltest::LibraryImage;
using Word = LibraryImage::Word;

constexpr uint64_t kFar = 0x40000000;

TEST(LibraryTables, EachTableTargetAndRoutineMustLieWhereItIsMapped) {
  const struct Case {
    const char* what;
    std::function<void(LibraryImage&)> change;
    std::string refusal;  // empty: the library may be mapped
  } cases[] = {
      {"as made", [](LibraryImage&) {}, ""},
      {"the string table far away", [](LibraryImage& i) { i.Set(DT_STRTAB, kFar); },
       "its string table at 0x40000000 lies outside its loaded segments"},
      {"the string table running past the segment", [](LibraryImage& i) { i.Set(DT_STRSZ, 0x1000); },
       "its string table at 0x100 lies outside its loaded segments"},
      {"a string table without a size", [](LibraryImage& i) { i.Drop(DT_STRSZ); }, "its string table has no size"},
      {"a needed name past the string table", [](LibraryImage& i) { i.Set(DT_NEEDED, 0x10); },
       "a name at 0x10 runs outside its string table"},
      {"a name not ended inside the string table", [](LibraryImage& i) { i.Set(DT_STRSZ, 14); },
       "a name at 0xb runs outside its string table"},
      {"the symbol table far away", [](LibraryImage& i) { i.Set(DT_SYMTAB, kFar); },
       "its symbol table at 0x40000000 lies outside its loaded segments"},
      {"another symbol entry size", [](LibraryImage& i) { i.Set(DT_SYMENT, 16); },
       "its symbol entries are 16 bytes, not " + std::to_string(sizeof(LibraryImage::Sym))},
      {"a symbol's name past the string table",
       [](LibraryImage& i) { i.Put(LibraryImage::kSymbols + sizeof(LibraryImage::Sym), uint32_t{0x99}); },
       "a name at 0x99 runs outside its string table"},
      {"the hash table far away", [](LibraryImage& i) { i.Set(DT_HASH, kFar); },
       "its symbol hash table at 0x40000000 lies outside its loaded segments"},
      {"a hash table with no buckets", [](LibraryImage& i) { i.Put(LibraryImage::kHash, uint32_t{0}); },
       "its symbol hash table has no buckets"},
      {"a hash chain naming a symbol past its count",
       [](LibraryImage& i) { i.Put(LibraryImage::kHash + 12, uint32_t{7}); },
       "its symbol hash table names symbol 7 of 2"},
      {"the GNU hash table far away", [](LibraryImage& i) { i.Set(DT_GNU_HASH, kFar); },
       "its GNU symbol hash table at 0x40000000 lies outside its loaded segments"},
      {"a GNU hash table with no buckets", [](LibraryImage& i) { i.Put(LibraryImage::kGnuHash, uint32_t{0}); },
       "its GNU symbol hash table has no buckets or no filter"},
      {"a GNU hash bucket below the first hashed symbol",
       [](LibraryImage& i) { i.Put(LibraryImage::kGnuHash + 4, uint32_t{2}); },
       "its GNU symbol hash table names symbol 1 below its first hashed one"},
      // Symbol 810's chain entry lies 0x100 bytes before the segment's
      // end, zeros after it.
      {"a GNU hash chain with no end",
       [](LibraryImage& i) { i.Put(LibraryImage::kGnuHash + 16 + sizeof(Word), uint32_t{810}); },
       "its GNU symbol hash table's last chain has no end inside its loaded segments"},
      {"a GNU hash bucket past the segment",
       [](LibraryImage& i) { i.Put(LibraryImage::kGnuHash + 16 + sizeof(Word), uint32_t{5000}); },
       "its GNU symbol hash table's chains at "},
      {"a GNU hash chain ending where the symbols run past their segment",
       [](LibraryImage& i) {
         i.Put(LibraryImage::kGnuHash + 16 + sizeof(Word), uint32_t{300});
         i.Put(LibraryImage::kGnuHash + 28 + 299 * 4, uint32_t{1});
       },
       "its symbol table at 0x180 lies outside its loaded segments"},
      {"the symbol versions far away", [](LibraryImage& i) { i.Set(DT_VERSYM, kFar); },
       "its symbol versions at 0x40000000 lies outside its loaded segments"},
      {"a symbol's version none defined", [](LibraryImage& i) { i.Put(LibraryImage::kVersions + 2, uint16_t{5}); },
       "a symbol's version 5 is none it defines or needs"},
      {"the version definitions far away", [](LibraryImage& i) { i.Set(DT_VERDEF, kFar); },
       "its version definitions at 0x40000000 lies outside its loaded segments"},
      {"the version needs far away", [](LibraryImage& i) { i.Set(DT_VERNEED, kFar); },
       "its version needs at 0x40000000 lies outside its loaded segments"},
      {"the relocation table far away", [](LibraryImage& i) { i.Set(DT_RELA, kFar); },
       "its relocation table at 0x40000000 lies outside its loaded segments"},
      {"a relocation table of part of an entry", [](LibraryImage& i) { i.Set(DT_RELASZ, sizeof(Word)); },
       "its relocation table of " + std::to_string(sizeof(Word)) + " bytes is no whole number of entries"},
      {"another relocation entry size", [](LibraryImage& i) { i.Set(DT_RELAENT, 16); },
       "its relocation entries are 16 bytes, not " + std::to_string(sizeof(LibraryImage::Rela))},
      {"a relocation's target far away",
       [](LibraryImage& i) { i.Put(LibraryImage::kRelocations, LibraryImage::Relocation(kFar, 0, 8)); },
       "a relocation's target at 0x40000000 lies outside its loaded segments"},
      {"a relocation's target in the segment's last bytes, less than a word",
       [](LibraryImage& i) { i.Put(LibraryImage::kRelocations, LibraryImage::Relocation(0xFFC, 0, 8)); },
       "a relocation's target at 0xffc lies outside its loaded segments"},
      {"no relocation far away: nothing is written",
       [](LibraryImage& i) { i.Put(LibraryImage::kRelocations, LibraryImage::Relocation(kFar, 0, 0)); }, ""},
      {"a relocation naming a symbol past the symbol table's segment",
       [](LibraryImage& i) { i.Put(LibraryImage::kRelocations, LibraryImage::Relocation(0x600, 1000, 8)); },
       "its symbol table at 0x180 lies outside its loaded segments"},
      {"the procedure linkage relocations far away", [](LibraryImage& i) { i.Set(DT_JMPREL, kFar); },
       "its procedure linkage relocations at 0x40000000 lies outside its loaded segments"},
      {"procedure linkage relocations of no known kind", [](LibraryImage& i) { i.Set(DT_PLTREL, 99); },
       "its procedure linkage relocations are of no known kind"},
      {"a procedure linkage relocation's target far away",
       [](LibraryImage& i) { i.Put(LibraryImage::kPltRelocations, LibraryImage::Relocation(kFar, 1, 7)); },
       "a relocation's target at 0x40000000 lies outside its loaded segments"},
      {"the relative relocations far away", [](LibraryImage& i) { i.Set(DT_RELR, kFar); },
       "its relative relocation table at 0x40000000 lies outside its loaded segments"},
      {"a relative relocation far away", [](LibraryImage& i) { i.Put(LibraryImage::kRelative, Word{kFar}); },
       "a relocation's target at 0x40000000 lies outside its loaded segments"},
      {"a relative relocation bitmap reaching past the segment",
       [](LibraryImage& i) { i.Put(LibraryImage::kRelative, Word{0xFF8}); },
       "a relocation's target at 0x1000 lies outside its loaded segments"},
      {"relative relocations beginning with a bitmap",
       [](LibraryImage& i) { i.Put(LibraryImage::kRelative, Word{0x3}); },
       "its relative relocation table begins with no address"},
      {"the init array far away", [](LibraryImage& i) { i.Set(DT_INIT_ARRAY, kFar); },
       "its init array at 0x40000000 lies outside its loaded segments"},
      {"the fini array running past the segment", [](LibraryImage& i) { i.Set(DT_FINI_ARRAYSZ, 0x1000); },
       "its fini array at 0x628 lies outside its loaded segments"},
      {"a preinit array far away",
       [](LibraryImage& i) { i.Set(DT_PREINIT_ARRAY, kFar), i.Set(DT_PREINIT_ARRAYSZ, sizeof(Word)); },
       "its preinit array at 0x40000000 lies outside its loaded segments"},
      {"an init array of part of a word", [](LibraryImage& i) { i.Set(DT_INIT_ARRAYSZ, 3); },
       "its init array of 3 bytes is no whole number of entries"},
      {"the init routine far away", [](LibraryImage& i) { i.Set(DT_INIT, kFar); },
       "its init routine at 0x40000000 lies outside its executable segments"},
      {"the routines in a segment that is not executable", [](LibraryImage& i) { i.Load().p_flags = PF_R | PF_W; },
       "its init routine at 0x700 lies outside its executable segments"},
      // Zero-filled memory a table could claim without end: the work stops.
      {"a relocation table as large as an address space's zeros",
       [](LibraryImage& i) {
         i.Load().p_memsz = uint64_t{1} << 40, i.Set(DT_RELASZ, uint64_t{sizeof(LibraryImage::Rela)} << 32);
       },
       "its tables are too large to check"},
  };
  vrltest::TempDir dir;
  for (const Case& c : cases) {
    LibraryImage image;
    c.change(image);
    const std::string path = dir / "lib.so";
    image.Write(path);
    const std::string why = vrl::LibraryRefusal(path);
    if (c.refusal.empty()) EXPECT_EQ(why, "") << c.what;
    else EXPECT_EQ(why.rfind(c.refusal, 0), 0u) << c.what << ": " << why;
  }
}

// The test module as linked, with one dynamic entry (or its first
// relocation's target) moved a gigabyte away: refused, naming what.
TEST(LibraryTables, RealLibrariesWithATableMovedAreRefused) {
  const std::string module = std::string(VRL_BINARY_DIR) + "/tests/common/vrlarc_good.so";
  vrltest::TempDir dir;
  for (const auto& damage : vrltest::TableDamages()) {
    const std::string path = dir / (std::string(damage.name) + ".so");
    std::filesystem::copy_file(module, path);
    ASSERT_TRUE(damage.spoil(path)) << damage.name;
    EXPECT_EQ(vrl::LibraryRefusal(path), damage.refusal) << damage.name;
  }
}

}  // namespace
