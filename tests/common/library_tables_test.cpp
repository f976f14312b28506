// The tables a library's dynamic section points to, judged before it is
// mapped: a small image with every table, each table (or a relocation's
// target, or a routine) moved out of the loaded segment, given counts that
// do not fit or chains that do not end, read from a file as the loaders
// read it; real libraries from the test modules spoilt the same way; and
// images whose tables claim gigabytes, judged from a small part of them.
#include "common/library_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/library_check.h"
#include "tests/common/library_image.h"
#include "tests/common/spoilt_library.h"
#include "tests/common/test_dir.h"

namespace {

using vrltest::LibraryImage;
using Word = LibraryImage::Word;

// One gigabyte, as an address or offset well past the image's segment, which ends at 0x1000. The
// refusals below quote it back as 0x40000000.
constexpr uint64_t kFar = 0x40000000;

// Each case takes a fresh image, makes its one change, writes the result to a file and puts that
// through LibraryRefusal, the check that the loading path uses too. The first case changes
// nothing, so a refusal there means that the image itself has gone wrong and the other results say
// little.
TEST(LibraryTables, EachTableTargetAndRoutineMustLieWhereItIsMapped) {
  const struct Case {
    const char* what;
    std::function<void(LibraryImage&)> change;
    // Matched as the beginning of the reason, so a case may stop before a part it does not pin
    // down, as "its GNU symbol hash table's chains at " stops before the address.
    std::string refusal;  // empty: the library may be mapped
  } cases[] = {
      {"as made", [](LibraryImage&) {}, ""},
      {"the string table far away", [](LibraryImage& i) { i.Set(DT_STRTAB, kFar); },
       "its string table at 0x40000000 lies outside its loaded segments"},
      {"the string table running past the segment", [](LibraryImage& i) { i.Set(DT_STRSZ, 0x1000); },
       "its string table at 0x100 lies outside its loaded segments"},
      {"a string table without a size", [](LibraryImage& i) { i.Drop(DT_STRSZ); }, "its string table has no size"},
      // The loader's symbol look-up reads it in every library.
      {"no string table", [](LibraryImage& i) { i.Drop(DT_STRTAB); }, "it has no string table"},
      {"a needed name past the string table", [](LibraryImage& i) { i.Set(DT_NEEDED, 0x10); },
       "a name at 0x10 runs outside its string table"},
      {"a name not ended inside the string table", [](LibraryImage& i) { i.Set(DT_STRSZ, 14); },
       "a name at 0xb runs outside its string table"},
      {"a string table of no bytes", [](LibraryImage& i) { i.Set(DT_STRSZ, 0); },
       "a name at 0x1 runs outside its string table"},
      {"a string table ending in bytes that end no name",
       [](LibraryImage& i) {
         // Three bytes with no zero among them follow the table's last name. The table then ends
         // in an unfinished string, which does no harm as long as no name starts there.
         i.Put(LibraryImage::kStrings + sizeof LibraryImage::kStringTable, std::vector<char>{'a', 'b', 'c'});
         i.Set(DT_STRSZ, sizeof LibraryImage::kStringTable + 3);
       },
       ""},
      {"a name among the bytes after the last name's end",
       [](LibraryImage& i) {
         i.Put(LibraryImage::kStrings + sizeof LibraryImage::kStringTable, std::vector<char>{'a', 'b', 'c'});
         // The size is raised as in the case before, but now the library's own name starts at
         // offset 16, among the added bytes. No zero byte follows it before the table ends, so a
         // read of the name would run on past the table.
         i.Set(DT_STRSZ, sizeof LibraryImage::kStringTable + 3), i.Set(DT_SONAME, 16);
       },
       "a name at 0x10 runs outside its string table"},
      // The loader reads it even where nothing names a symbol.
      {"no symbol table", [](LibraryImage& i) { i.Drop(DT_SYMTAB); }, "it has no symbol table"},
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
      // The loader's look-up would follow these for ever.
      {"a hash chain naming its own symbol next", [](LibraryImage& i) { i.Put(LibraryImage::kHash + 16, uint32_t{1}); },
       "its symbol hash table has a chain that runs in a loop"},
      {"a hash chain running in a loop through two symbols",
       [](LibraryImage& i) {
         // The words are the bucket count, the chain count, the buckets, then one chain entry per
         // symbol. Here there is 1 bucket and 3 symbols; the bucket starts at symbol 1, whose
         // entry names 2, whose entry names 1 again. A check that only looks for a symbol naming
         // itself would miss this.
         i.Put(LibraryImage::kHash, std::vector<uint32_t>{1, 3, 1, 0, 2, 1});
       },
       "its symbol hash table has a chain that runs in a loop"},
      {"two buckets sharing one chain, which ends",
       [](LibraryImage& i) {
         // Two buckets and 3 symbols: the first bucket goes 1, 2, end, and the second goes 2, end.
         // Symbol 2 is reached twice though nothing loops, so meeting a symbol again from another
         // bucket must not count as a loop.
         i.Put(LibraryImage::kHash, std::vector<uint32_t>{2, 3, 1, 2, 0, 2, 0});
       },
       ""},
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
      {"a GNU hash chain with no end before an address space's zeros",
       [](LibraryImage& i) {
         // The segment claims a terabyte of memory while the file stays small, and memory past the
         // file's bytes is zero. A GNU chain ends at a word whose lowest bit is set, so zeros
         // never end it. The answer has to come without walking the terabyte.
         i.Load().p_memsz = uint64_t{1} << 40;
         // The table has a header of 16 bytes, one filter word and then the buckets, so this
         // overwrites the first bucket, which names the symbol its chain starts at.
         i.Put(LibraryImage::kGnuHash + 16 + sizeof(Word), uint32_t{810});
       },
       "its GNU symbol hash table's last chain has no end inside its loaded segments"},
      {"a GNU hash bucket past the segment",
       [](LibraryImage& i) { i.Put(LibraryImage::kGnuHash + 16 + sizeof(Word), uint32_t{5000}); },
       "its GNU symbol hash table's chains at "},
      {"a GNU hash chain ending where the symbols run past their segment",
       [](LibraryImage& i) {
         // The only way to count symbols from this table is to follow the last chain to its end,
         // so a high bucket makes the symbol table look long. This starts that chain at symbol
         // 300.
         i.Put(LibraryImage::kGnuHash + 16 + sizeof(Word), uint32_t{300});
         // The chain words start at byte 28 (16 of header, 8 of filter, 4 of bucket) with symbol
         // 1, so symbol 300 has word 299. The value 1 sets the end bit there. The symbol table
         // must then hold 301 entries of 24 bytes, 7224 in all, which from 0x180 reach 0x1DB8,
         // past the segment's end at 0x1000.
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
      // The loader reads the size all the same (at load, or at exit).
      {"an init array without its size", [](LibraryImage& i) { i.Drop(DT_INIT_ARRAYSZ); },
       "its init array has no size"},
      {"a fini array without its size", [](LibraryImage& i) { i.Drop(DT_FINI_ARRAYSZ); }, "its fini array has no size"},
      {"a preinit array without its size", [](LibraryImage& i) { i.Set(DT_PREINIT_ARRAY, LibraryImage::kInitArray); },
       "its preinit array has no size"},
      {"a size without its array: nothing is read", [](LibraryImage& i) { i.Drop(DT_INIT_ARRAY); }, ""},
      {"the init routine far away", [](LibraryImage& i) { i.Set(DT_INIT, kFar); },
       "its init routine at 0x40000000 lies outside its executable segments"},
      {"the routines in a segment that is not executable", [](LibraryImage& i) { i.Load().p_flags = PF_R | PF_W; },
       "its init routine at 0x700 lies outside its executable segments"},
      // Zero-filled memory a table could claim without end: the work stops.
      {"a relocation table as large as an address space's zeros",
       [](LibraryImage& i) {
         // The size is 2^32 whole entries, 96 GiB at 24 bytes each, and it fits inside the
         // terabyte the segment claims. Neither the test for whole entries nor the one for the
         // segment's bounds can refuse it, which leaves the limit on the work done.
         i.Load().p_memsz = uint64_t{1} << 40, i.Set(DT_RELASZ, uint64_t{sizeof(LibraryImage::Rela)} << 32);
       },
       "its tables are too large to check"},
  };
  vrltest::TempDir dir;
  for (const Case& c : cases) {
    // Made anew for each case, so that one case's change does not carry over into the next.
    LibraryImage image;
    c.change(image);
    const std::string path = dir / "lib.so";
    image.Write(path);
    const std::string why = vrl::LibraryRefusal(path);
    // An empty expectation needs its own comparison: any reason at all begins with the empty
    // string, so the prefix test below would pass for a library that was wrongly refused.
    if (c.refusal.empty()) EXPECT_EQ(why, "") << c.what;
    else EXPECT_EQ(why.rfind(c.refusal, 0), 0u) << c.what << ": " << why;
  }
}

// The test module as linked, with one dynamic entry (or its first
// relocation's target) moved a gigabyte away: refused, naming what.
TEST(LibraryTables, RealLibrariesWithATableMovedAreRefused) {
  // A module the linker made, so the check also meets a layout that was not arranged by hand for
  // it.
  const std::string module = std::string(VRL_BINARY_DIR) + "/tests/common/vrlarc_good.so";
  vrltest::TempDir dir;
  for (const auto& damage : vrltest::TableDamages()) {
    // Named after the damage, because copy_file without options fails when its target exists. A
    // second damage of the same name would stop the test there.
    const std::string path = dir / (std::string(damage.name) + ".so");
    std::filesystem::copy_file(module, path);
    // If the damage could not be done, the copy is still a good library and judging it would prove
    // nothing, so the test stops here.
    ASSERT_TRUE(damage.spoil(path)) << damage.name;
    // The whole reason is compared here, not only its beginning as in the table of cases above.
    EXPECT_EQ(vrl::LibraryRefusal(path), damage.refusal) << damage.name;
  }
}

}  // namespace

namespace {

// A library of `size` bytes: the image, then `fill` to its end, its loaded
// segment the whole file; judged with a reader that counts the bytes it
// reads.
struct LargeLibrary {
  // Changes to the image have to be made before Refusal() is called, since that call lays out the
  // bytes it judges.
  LibraryImage image;
  // Four gigabytes, of which only the image's own bytes are held in memory; the reader makes up
  // the rest as it is asked for.
  uint64_t size = uint64_t{4} << 30;
  uint8_t fill = 0;
  // Counts what the reader hands out. Bytes the check takes straight from the image it is given
  // are not in it.
  uint64_t read = 0;

  // Stretches the loaded segment over the whole claimed size, then runs the check on the image's
  // bytes with a reader that stands in for the file. Call it once per object, as the count of
  // bytes read is not reset.
  std::string Refusal() {
    // Equal sizes in file and memory leave no zero-filled part in the segment, so whatever lies
    // past the image has to come through the reader and be counted.
    image.Load().p_filesz = image.Load().p_memsz = size;
    const std::vector<uint8_t> bytes = image.Bytes();
    const vrl::LibraryFileReader reader = [&](uint64_t offset, uint8_t* out, size_t count) {
      // The offset is tested first so that size - offset cannot wrap round. Adding offset and
      // count instead could overflow for a huge offset and let the read through.
      if (offset > size || count > size - offset) return false;
      read += count;
      // How much of the read the image can supply. With an image of 4096 bytes, a read of 512 at
      // offset 3840 takes 256 from the image and 256 of fill; a read starting at 4096 or later is
      // all fill.
      const size_t from_image = offset < bytes.size() ? std::min<size_t>(count, bytes.size() - offset) : 0;
      // Skipped for reads past the image, where data() + offset would point outside the vector.
      if (from_image > 0) std::memcpy(out, bytes.data() + offset, from_image);
      std::memset(out + from_image, fill, count - from_image);
      return true;
    };
    return vrl::DynamicTablesRefusal(bytes.data(), bytes.size(), reader);
  }
};

// Tables that claim gigabytes: judged from what the loader reads of them,
// or refused once the bytes read pass the bound; either way the reading
// stops there, and so does the memory the check takes.
TEST(LibraryTables, TablesOfGigabytesAreJudgedWithinTheBound) {
  constexpr uint64_t kRest = LibraryImage::kSize;  // where the image ends and the fill begins
  const struct Case {
    const char* what;
    // The byte decides what the claimed gigabytes look like. Zero ends a name at once; 'a' never
    // ends one; 2 makes chain words of 0x02020202, whose end bit is clear; 1 makes dynamic tags
    // that are not zero, so no entry ends the section.
    uint8_t fill;
    std::function<void(LibraryImage&, uint64_t size)> change;
    std::string refusal;
    // The most bytes the reader may hand out. The cases that end early are held to a megabyte or
    // two, and those that the limit itself stops to kTableBytesChecked.
    uint64_t most_read;
  } cases[] = {
      {"a string table of gigabytes ending in zeros, its names empty", 0,
       [](LibraryImage& i, uint64_t size) { i.Set(DT_STRTAB, kRest), i.Set(DT_STRSZ, size - kRest); }, "", 1 << 20},
      {"a string table of gigabytes without a zero byte", 'a',
       [](LibraryImage& i, uint64_t size) { i.Set(DT_STRTAB, kRest), i.Set(DT_STRSZ, size - kRest); },
       "its tables are too large to check", vrl::kTableBytesChecked},
      {"a relocation table of gigabytes", 0,
       [](LibraryImage& i, uint64_t size) {
         // The size is rounded down to whole entries. A part of an entry at the end would be
         // refused for that reason, and the limit on bytes read would not be reached.
         i.Set(DT_RELA, kRest),
             i.Set(DT_RELASZ, (size - kRest) / sizeof(LibraryImage::Rela) * sizeof(LibraryImage::Rela));
       },
       "its tables are too large to check", vrl::kTableBytesChecked},
      {"a GNU hash chain running on for gigabytes without its end", 2,
       [](LibraryImage& i, uint64_t) { i.Put(LibraryImage::kGnuHash + 16 + sizeof(Word), uint32_t{810}); },
       "its tables are too large to check", vrl::kTableBytesChecked},
      {"a symbol hash table of more chains than any library has", 0,
       [](LibraryImage& i, uint64_t) { i.Put(LibraryImage::kHash + 4, uint32_t{1} << 29); },
       "its symbol hash table is too large to check", 1 << 20},
      {"a dynamic section of gigabytes", 1,
       [](LibraryImage& i, uint64_t) {
         // The header claims just 0x200 bytes, 32 entries of 16, yet the expected refusal is about
         // length: the loader walks the section until an entry with tag 0 and does not stop at the
         // header's size, and the fill has no such entry.
         LibraryImage::Phdr dynamic{};
         dynamic.p_type = PT_DYNAMIC;
         dynamic.p_offset = dynamic.p_vaddr = kRest;
         dynamic.p_filesz = dynamic.p_memsz = 0x200;
         // Overwrites the second program header, the one that follows the file header and the
         // first program header.
         i.Put(sizeof(LibraryImage::Ehdr) + sizeof(LibraryImage::Phdr), dynamic);
       },
       "its dynamic section is too long to check", 2 << 20},
  };
  for (const Case& c : cases) {
    LargeLibrary library;
    // The fill and the change both have to be in place before Refusal() runs.
    library.fill = c.fill;
    c.change(library.image, library.size);
    EXPECT_EQ(library.Refusal(), c.refusal) << c.what;
    // Comes after the call to Refusal(), which does the counting; before it the count is 0 and
    // this would pass for nothing.
    EXPECT_LE(library.read, c.most_read) << c.what;
  }
}

// The same as a file of a gigabyte whose string table runs through a hole
// to its end: it passes, as the loader maps it.
TEST(LibraryTables, AGigabyteStringTableInAHolePasses) {
  vrltest::TempDir dir;
  const std::string path = dir / "lib.so";
  constexpr uint64_t kSize = uint64_t{1} << 30;
  LibraryImage image;
  // The segment is given the file's final size now, though the file reaches that size only once it
  // is resized below.
  image.Load().p_filesz = image.Load().p_memsz = kSize;
  // The table starts where the image's bytes stop, so the names' offsets now point at zeros and
  // read as empty names. Its last byte is zero too.
  image.Set(DT_STRTAB, LibraryImage::kSize), image.Set(DT_STRSZ, kSize - LibraryImage::kSize);
  image.Write(path);
  // Growing a file this way fills it with zeros, and on file systems with sparse files it takes
  // hardly any disk. Without it the file would be far shorter than its segment claims.
  std::filesystem::resize_file(path, kSize);
  EXPECT_EQ(vrl::LibraryRefusal(path), "");
}

}  // namespace
