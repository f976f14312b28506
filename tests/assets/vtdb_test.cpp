/*
 * Checks the archive format of TVTDb, from writing and reading whole records to reading only their
 * first bytes, and the error codes for damaged files. Most tests build a valid archive in memory
 * with VtdbWriter, change chosen bytes, write it to a temporary folder and read it back through a
 * reader from ReaderFor. The patches rely on fixed offsets: a 64-byte file header with the version
 * at 8, the entry count at 12 and the table offset at 16, then 64-byte table entries whose fields
 * are repeated in a header before each record's data. A field patched in one of the two places
 * tests their comparison, and one patched in both tests the checks behind it.
 */
#include "game/assets/vtdb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "tests/assets/asset_fixtures.h"
#include "tests/common/test_dir.h"

namespace {

using vrltest::ReaderFor;
using vrltest::WriteBytes;

// Writes the lowest byte first, as the format stores numbers: 1000 (0x3E8) becomes E8 03 00 00.
// There is no bounds check, so four bytes must exist at off.
void PatchU32(std::vector<uint8_t>& b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const std::vector<uint8_t>& b, size_t off) {
  uint32_t v = 0;
  // Starts at the highest byte, which is stored last, and shifts it up as the lower ones follow.
  // This undoes PatchU32 on a machine of either byte order.
  for (int i = 3; i >= 0; --i) v = v << 8 | b[off + i];
  return v;
}
void PatchF32(std::vector<uint8_t>& b, size_t off, float f) {
  uint32_t u;
  // Copies the bits of the float, as a conversion to an integer would turn 1.01 into 1.
  std::memcpy(&u, &f, 4);
  PatchU32(b, off, u);
}

std::vector<uint8_t> Payload(size_t n, uint8_t seed) {
  std::vector<uint8_t> p(n);
  // The bytes depend on n and seed alone, so runs are repeatable. i * 31 repeats after 256 bytes,
  // and the last term shifts the values by one every 128 bytes so that the cycles differ. With
  // seed 1, byte 0 is 1 and byte 256 is 3.
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 7));
  return p;
}

// An archive of two records: "alpha" stored, "BetaRecord" bzip2.
struct TwoRecords {
  std::vector<uint8_t> a = Payload(300, 1), b = Payload(5000, 7);
  std::vector<uint8_t> Build(uint32_t sig = vrl::kVtdbSignature) const {
    vrl::VtdbWriter w(sig);
    // These are EXPECT and not ASSERT because the fatal form cannot be used in a function that
    // returns a value.
    EXPECT_EQ(w.AddRecord("alpha", a, vrl::kCodingStored), 0);
    EXPECT_EQ(w.AddRecord("BetaRecord", b, vrl::kCodingBzip2), 0);
    return w.Build();
  }
};

// Follows the offset in the file header instead of computing the place, since the table lies
// behind records of varying stored size.
size_t TableOffset(const std::vector<uint8_t>& f) { return GetU32(f, 16); }

TEST(Vtdb, RoundTripStoredAndBzip2) {
  vrltest::TempDir dir;
  TwoRecords t;
  const std::string path = dir / "graph.d";
  ASSERT_TRUE(WriteBytes(path, t.Build()));
  vrl::TVTDb db = ReaderFor(path);
  ASSERT_EQ(db.Open(), 0);
  ASSERT_EQ(db.RecordCount(), 2);
  EXPECT_EQ(db.Version(), 1.0f);
  EXPECT_EQ(db.Table()[1].coding, vrl::kCodingBzip2);
  EXPECT_EQ(db.Table()[1].decoded_size, 5000);
  EXPECT_LT(db.Table()[1].stored_size, 5000 + 64);  // really compressed
  std::vector<uint8_t> out;
  // A value that is no known coding, so the 0 checked below must have been written by the read.
  uint8_t coding = 99;
  EXPECT_EQ(db.ReadRecord("alpha", out, coding), 0);
  EXPECT_EQ(coding, 0);
  EXPECT_EQ(out, t.a);
  // Names are found whatever their case.
  EXPECT_EQ(db.ReadRecord("betarecord", out, coding), 0);
  EXPECT_EQ(coding, 1);
  EXPECT_EQ(out, t.b);
  EXPECT_EQ(db.ReadRecordStr("BETARECORD", out), 0);
  EXPECT_EQ(out, t.b);
  EXPECT_EQ(db.ReadRecordStr("gamma", out), vrl::VTDB_NOT_FOUND);
  // The buffer still held the second record, so a failed read has to clear it.
  EXPECT_TRUE(out.empty());
}

TEST(Vtdb, LongNamesAreCutTo31Characters) {
  vrltest::TempDir dir;
  const std::string name31 = "abcdefghijklmnopqrstuvwxyz01234";  // 31
  vrl::VtdbWriter w;
  ASSERT_EQ(w.AddRecord(name31 + "XYZ", {1, 2, 3}), 0);
  ASSERT_TRUE(WriteBytes(dir / "a.d", w.Build()));
  vrl::TVTDb db = ReaderFor(dir / "a.d");
  ASSERT_EQ(db.Open(), 0);
  EXPECT_EQ(db.Table()[0].name.size(), 31u);
  std::vector<uint8_t> out;
  // The name asked for is cut as well, so any name with the same first 31 characters finds this
  // record. Names that differ only after that cannot stand side by side in an archive.
  EXPECT_EQ(db.ReadRecordStr(name31 + "something else", out), 0);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(Vtdb, WriterRefusesDuplicatesAndIsDeterministic) {
  TwoRecords t;
  vrl::VtdbWriter w;
  EXPECT_EQ(w.AddRecord("alpha", t.a), 0);
  // Duplicates are found without regard to case, in line with lookups, which would otherwise have
  // two records to choose from.
  EXPECT_EQ(w.AddRecord("ALPHA", t.b), vrl::VTDB_RECORD_EXISTS);
  EXPECT_EQ(w.AddRecord("", t.b), vrl::VTDB_INIT_ERROR);
  // Two separate builds from the same records must be equal byte for byte, so nothing in the file
  // may depend on time or leftover memory.
  EXPECT_EQ(t.Build(), t.Build());
}

TEST(Vtdb, ErrorTexts) {
  // Codes outside the known list, here -11 and 5, share one fallback text instead of giving a null
  // pointer.
  const std::pair<int, const char*> cases[] = {
      {-1, "Invalid signature"},
      {-2, "Record already exists"},
      {-3, "PDrawEx.DLL calling error"},
      {-4, "Incompatible file format"},
      {-5, "Record not found"},
      {-6, "Record corrupt"},
      {-7, "CRC32 failed"},
      {-8, "Read error"},
      {-9, "Initialization error"},
      {-127, "Read/write error"},
      {-11, "Internal error"},
      {5, "Internal error"},
  };
  for (auto [code, text] : cases) EXPECT_STREQ(vrl::TVTDb::ErrorText(code), text) << code;
}

TEST(Vtdb, OpenModes) {
  vrltest::TempDir dir;
  vrl::TVTDb db;
  db.FileName = dir / "new.d";
  // opUpdate on a missing file writes an empty archive.
  EXPECT_EQ(db.Open(), 0);
  // An empty archive is its 64-byte file header and nothing more.
  EXPECT_EQ(vrltest::ReadBytes(dir / "new.d").size(), 64u);
  EXPECT_EQ(db.RecordCount(), 0);
  // opUpdate on an existing file reads its table.
  TwoRecords t;
  ASSERT_TRUE(WriteBytes(dir / "two.d", t.Build()));
  // The same object is pointed at another file and opened again, so Open must drop the table it
  // held before.
  db.FileName = dir / "two.d";
  EXPECT_EQ(db.Open(), 0);
  EXPECT_EQ(db.RecordCount(), 2);
  // opOverwrite empties it.
  db.OpenMode = vrl::TOpenModes::opOverwrite;
  EXPECT_EQ(db.Open(), 0);
  EXPECT_EQ(db.RecordCount(), 0);
  EXPECT_EQ(vrltest::ReadBytes(dir / "two.d").size(), 64u);
  // Read-only on a missing file is a read error; no file name cannot be created.
  vrl::TVTDb ro = ReaderFor(dir / "missing.d");
  EXPECT_EQ(ro.Open(), vrl::VTDB_READ_ERROR);
  vrl::TVTDb nameless;
  EXPECT_EQ(nameless.CreateArchive(), vrl::VTDB_INIT_ERROR);
}

TEST(Vtdb, SignatureMismatch) {
  vrltest::TempDir dir;
  TwoRecords t;
  ASSERT_TRUE(WriteBytes(dir / "font.fnt", t.Build(vrl::kAfnxSignature)));
  vrl::TVTDb db = ReaderFor(dir / "font.fnt");  // expects "VTDB"
  EXPECT_EQ(db.Open(), vrl::VTDB_INVALID_SIGNATURE);
  std::vector<uint8_t> out;
  // Reading a record gives the same code as Open, so a caller that goes straight to the record
  // still learns the true cause.
  EXPECT_EQ(db.ReadRecordStr("alpha", out), vrl::VTDB_INVALID_SIGNATURE);
  // Changing the expected signature is enough to use the same reader on font files.
  db.Signature = vrl::kAfnxSignature;
  EXPECT_EQ(db.Open(), 0);
  EXPECT_EQ(db.ReadRecordStr("alpha", out), 0);
}

TEST(Vtdb, VersionAboveOneIsRefusedOnRecordRead) {
  vrltest::TempDir dir;
  TwoRecords t;
  // NaN compares false with any number, so a check for a version above 1 would let it through. The
  // reader has to ask whether the version is at most 1.
  for (float version : {1.01f, std::nanf("")}) {
    std::vector<uint8_t> f = t.Build();
    PatchF32(f, 8, version);
    ASSERT_TRUE(WriteBytes(dir / "v.d", f));
    vrl::TVTDb db = ReaderFor(dir / "v.d");
    EXPECT_EQ(db.Open(), 0);  // the table alone still reads
    std::vector<uint8_t> out;
    EXPECT_EQ(db.ReadRecordStr("alpha", out), vrl::VTDB_INCOMPATIBLE);
  }
}

// Damaged archives: each case patches a valid file; the reader must give
// the code shown and hand back nothing.
TEST(Vtdb, DamagedRecordsAreRefused) {
  vrltest::TempDir dir;
  TwoRecords t;
  const std::vector<uint8_t> good = t.Build();
  const size_t table = TableOffset(good);
  // The place of a record stands at offset 36 of its table entry. Entries are 64 bytes long and
  // follow the order of adding, so BetaRecord's is the second.
  const size_t rec_a = GetU32(good, table + 36), rec_b = GetU32(good, table + 64 + 36);
  struct Case {
    const char* what;
    const char* record;
    std::function<void(std::vector<uint8_t>&)> damage;
    int code;
  };
  const Case cases[] = {
      {"lower-case name in the record header", "alpha", [&](auto& f) { f[rec_a + 1] = 'a'; }, vrl::VTDB_CORRUPT},
      {"header CRC differs", "alpha", [&](auto& f) { f[rec_a + 40] ^= 1; }, vrl::VTDB_CORRUPT},
      {"header coding differs", "alpha", [&](auto& f) { f[rec_a + 32] = 1; }, vrl::VTDB_CORRUPT},
      {"header decoded size differs", "alpha", [&](auto& f) { PatchU32(f, rec_a + 48, 301); }, vrl::VTDB_CORRUPT},
      {"payload byte flipped", "alpha", [&](auto& f) { f[rec_a + 64 + 10] ^= 0x40; }, vrl::VTDB_CRC_FAILED},
      {"both CRCs wrong", "alpha",
       [&](auto& f) {
         // Both copies are flipped alike, so they agree with each other and only the CRC taken
         // over the data can notice.
         f[table + 40] ^= 1;
         f[rec_a + 40] ^= 1;
       },
       vrl::VTDB_CRC_FAILED},
      {"bzip2 stream damaged", "BetaRecord", [&](auto& f) { f[rec_b + 64 + 20] ^= 0xFF; }, vrl::VTDB_CRC_FAILED},
      {"unknown coding type", "alpha",
       [&](auto& f) {
         // Changed in both places, or the comparison of the two headers would refuse it as corrupt
         // before the coding is looked at.
         f[table + 32] = 7;
         f[rec_a + 32] = 7;
       },
       vrl::VTDB_CRC_FAILED},
      {"stored size below the header", "alpha",
       [&](auto& f) {
         // The stored size counts the 64-byte record header too, so 10 cannot be right.
         PatchU32(f, table + 44, 10);
         PatchU32(f, rec_a + 44, 10);
       },
       vrl::VTDB_CORRUPT},
      {"negative decoded size", "alpha",
       [&](auto& f) {
         // Read as a signed number this is -16.
         PatchU32(f, table + 48, 0xFFFFFFF0u);
         PatchU32(f, rec_a + 48, 0xFFFFFFF0u);
       },
       vrl::VTDB_CORRUPT},
      {"huge decoded size", "alpha",
       [&](auto& f) {
         PatchU32(f, table + 48, 0x7FFFFFFF);
         PatchU32(f, rec_a + 48, 0x7FFFFFFF);
       },
       vrl::VTDB_CORRUPT},
      {"stored size past the end of the file", "alpha",
       [&](auto& f) {
         // A plausible positive number, so it is not called corrupt. The refusal comes as a read
         // error, because the file ends before that many bytes.
         PatchU32(f, table + 44, 0x7FFFFFF0);
         PatchU32(f, rec_a + 44, 0x7FFFFFF0);
       },
       vrl::VTDB_READ_ERROR},
      {"record offset past the end", "alpha", [&](auto& f) { PatchU32(f, table + 36, 0x10000000); },
       vrl::VTDB_READ_ERROR},
      {"negative record offset", "alpha", [&](auto& f) { PatchU32(f, table + 36, 0xFFFFFF00u); }, vrl::VTDB_READ_ERROR},
      {"table offset past the end", "alpha", [&](auto& f) { PatchU32(f, 16, 0x7FFFFF00); }, vrl::VTDB_READ_ERROR},
      {"entry count beyond the file", "gamma", [&](auto& f) { PatchU32(f, 12, 1000); }, vrl::VTDB_READ_ERROR},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh copy, which keeps the offsets taken from the valid file
    // correct and the damages apart.
    std::vector<uint8_t> f = good;
    c.damage(f);
    ASSERT_TRUE(WriteBytes(dir / "d.d", f));
    vrl::TVTDb db = ReaderFor(dir / "d.d");
    // Starts with a byte in it, so finding it empty afterwards proves that the reader cleared it.
    std::vector<uint8_t> out = {9};
    EXPECT_EQ(db.ReadRecordStr(c.record, out), c.code) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

// A bzip2 payload that decodes to more than the entry declares (a
// decompression bomb) is refused without decoding it whole.
TEST(Vtdb, Bzip2BombIsCapped) {
  vrltest::TempDir dir;
  std::vector<uint8_t> big(8u << 20, 0);  // 8 MB of zeros, a tiny stream
  vrl::VtdbWriter w;
  ASSERT_EQ(w.AddRecord("bomb", big, vrl::kCodingBzip2), 0);
  std::vector<uint8_t> f = w.Build();
  const size_t table = TableOffset(f), rec = GetU32(f, table + 36);
  // Makes sure the stream really is tiny, as the case would otherwise show nothing about the cap.
  ASSERT_LT(GetU32(f, table + 44), 10000u);
  // Both copies of the decoded size are lowered to 1000. With one left alone, the read would stop
  // at the header comparison and never reach the decoder.
  PatchU32(f, table + 48, 1000);
  PatchU32(f, rec + 48, 1000);
  ASSERT_TRUE(WriteBytes(dir / "b.d", f));
  std::vector<uint8_t> out;
  EXPECT_EQ(ReaderFor(dir / "b.d").ReadRecordStr("bomb", out), vrl::VTDB_CRC_FAILED);
  EXPECT_TRUE(out.empty());
  // The decoder alone: exact size passes, one byte less is refused.
  std::vector<uint8_t> coded, dec;
  ASSERT_TRUE(vrl::VtdbEncodeBlock(big.data(), big.size(), vrl::kCodingBzip2, coded));
  EXPECT_TRUE(vrl::VtdbDecodeBlock(coded.data(), coded.size(), vrl::kCodingBzip2, big.size(), dec));
  EXPECT_EQ(dec.size(), big.size());
  // The limit is exact: 8388608 bytes pass and a ceiling of 8388607 is refused, not cut to fit.
  EXPECT_FALSE(vrl::VtdbDecodeBlock(coded.data(), coded.size(), vrl::kCodingBzip2, big.size() - 1, dec));
  EXPECT_FALSE(vrl::VtdbDecodeBlock(coded.data(), coded.size() / 2, vrl::kCodingBzip2, big.size(), dec));
}

// The declared decoded size is only a ceiling: a record that declares the
// largest size but holds a few kilobytes reserves memory for what its
// stream yields, whether the stream is whole or damaged.
TEST(Vtdb, DeclaredSizeReservesOnlyWhatTheStreamYields) {
  vrltest::TempDir dir;
  const std::vector<uint8_t> small = Payload(4000, 3);
  vrl::VtdbWriter w;
  ASSERT_EQ(w.AddRecord("small", small, vrl::kCodingBzip2), 0);
  std::vector<uint8_t> f = w.Build();
  const size_t table = TableOffset(f), rec = GetU32(f, table + 36);
  const auto declared = static_cast<uint32_t>(vrl::kVtdbMaxDecodedSize);
  // The size is raised in both places so that the headers agree and decoding begins. For a bzip2
  // record, yielding less than declared is accepted.
  PatchU32(f, table + 48, declared);
  PatchU32(f, rec + 48, declared);
  ASSERT_TRUE(WriteBytes(dir / "s.d", f));
  // One megabyte, far above the 4000 bytes of the record, so growing the buffer in steps is
  // allowed while reserving the declared size is not.
  constexpr size_t kBound = 1u << 20;
  std::vector<uint8_t> out;
  ASSERT_EQ(ReaderFor(dir / "s.d").ReadRecordStr("small", out), vrl::VTDB_OK);
  EXPECT_EQ(out, small);
  // Looks at the capacity because memory reserved too early would not show in the size.
  EXPECT_LT(out.capacity(), kBound);

  // The decoder alone, with the largest ceiling: a whole stream and a
  // stream cut short.
  std::vector<uint8_t> coded;
  ASSERT_TRUE(vrl::VtdbEncodeBlock(small.data(), small.size(), vrl::kCodingBzip2, coded));
  std::vector<uint8_t> whole, cut;
  ASSERT_TRUE(vrl::VtdbDecodeBlock(coded.data(), coded.size(), vrl::kCodingBzip2, declared, whole));
  EXPECT_EQ(whole, small);
  EXPECT_LT(whole.capacity(), kBound);
  EXPECT_FALSE(vrl::VtdbDecodeBlock(coded.data(), coded.size() / 2, vrl::kCodingBzip2, declared, cut));
  EXPECT_TRUE(cut.empty());
  EXPECT_LT(cut.capacity(), kBound);
}

// A look at a record's start: the first bytes of either coding, found and
// checked as a whole read is (the same refusals for a damaged table or
// record header), without the CRC, which only the whole record can give.
TEST(Vtdb, PrefixReadsTheStartOfARecord) {
  vrltest::TempDir dir;
  TwoRecords t;
  const std::vector<uint8_t> good = t.Build();
  ASSERT_TRUE(WriteBytes(dir / "p.d", good));
  const vrl::TVTDb db = ReaderFor(dir / "p.d");
  struct Case {
    const char* record;
    size_t count;
    // A reference into t, so t has to outlive the cases.
    const std::vector<uint8_t>& whole;
  };
  // The counts cover a short look, one byte less than the whole (4999), exactly the whole (300),
  // more than there is (100000) and none at all.
  const Case cases[] = {{"alpha", 24, t.a},  {"BetaRecord", 24, t.b}, {"betarecord", 4999, t.b},
                        {"alpha", 300, t.a}, {"alpha", 100000, t.a},  {"BetaRecord", 0, t.b}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out = {9};
    int32_t size = -1;
    ASSERT_EQ(db.ReadRecordPrefix(c.record, c.count, out, size), vrl::VTDB_OK) << c.record << " " << c.count;
    // The size reported is that of the whole decoded record, even where the prefix is shorter or
    // empty.
    EXPECT_EQ(size, static_cast<int32_t>(c.whole.size())) << c.record;
    const size_t n = std::min(c.count, c.whole.size());
    EXPECT_EQ(out, std::vector<uint8_t>(c.whole.begin(), c.whole.begin() + static_cast<ptrdiff_t>(n))) << c.record;
  }
  std::vector<uint8_t> out;
  int32_t size = 0;
  EXPECT_EQ(db.ReadRecordPrefix("gamma", 24, out, size), vrl::VTDB_NOT_FOUND);

  const size_t table = TableOffset(good);
  const size_t rec_a = GetU32(good, table + 36), rec_b = GetU32(good, table + 64 + 36);
  struct Damage {
    const char* what;
    const char* record;
    std::function<void(std::vector<uint8_t>&)> damage;
    // The codes of the two reads are kept apart because they differ in the last case, where the
    // damage lies behind the bytes looked at.
    int prefix_code, whole_code;
  };
  const Damage damages[] = {
      {"header CRC differs", "alpha", [&](auto& f) { f[rec_a + 40] ^= 1; }, vrl::VTDB_CORRUPT, vrl::VTDB_CORRUPT},
      {"record offset past the end", "alpha", [&](auto& f) { PatchU32(f, table + 36, 0x10000000); },
       vrl::VTDB_READ_ERROR, vrl::VTDB_READ_ERROR},
      {"bzip2 stream header damaged", "BetaRecord", [&](auto& f) { f[rec_b + 64] ^= 0xFF; }, vrl::VTDB_CRC_FAILED,
       vrl::VTDB_CRC_FAILED},
      {"unknown coding type", "alpha",
       [&](auto& f) {
         f[table + 32] = 7;
         f[rec_a + 32] = 7;
       },
       vrl::VTDB_CRC_FAILED, vrl::VTDB_CRC_FAILED},
      // Past the bytes looked at, only the whole read finds the damage.
      {"stored byte flipped after the prefix", "alpha", [&](auto& f) { f[rec_a + 64 + 200] ^= 0x40; }, vrl::VTDB_OK,
       vrl::VTDB_CRC_FAILED},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> f = good;
    d.damage(f);
    ASSERT_TRUE(WriteBytes(dir / "d.d", f));
    const vrl::TVTDb damaged = ReaderFor(dir / "d.d");
    std::vector<uint8_t> prefix = {9}, whole = {9};
    EXPECT_EQ(damaged.ReadRecordPrefix(d.record, 24, prefix, size), d.prefix_code) << d.what;
    // A refused prefix is empty and an accepted one is not, which catches both a byte left from
    // before and an accepted read that gives nothing.
    EXPECT_EQ(prefix.empty(), d.prefix_code != vrl::VTDB_OK) << d.what;
    EXPECT_EQ(damaged.ReadRecordStr(d.record, whole), d.whole_code) << d.what;
  }
}

// The prefix decoder alone: a stream cut before its first bytes is refused,
// a stream shorter than asked for gives what it holds.
TEST(Vtdb, PrefixDecoderStopsEarlyAndRefusesDamage) {
  const std::vector<uint8_t> payload = Payload(20000, 5);
  std::vector<uint8_t> coded, out;
  ASSERT_TRUE(vrl::VtdbEncodeBlock(payload.data(), payload.size(), vrl::kCodingBzip2, coded));
  ASSERT_TRUE(vrl::VtdbDecodePrefix(coded.data(), coded.size(), vrl::kCodingBzip2, 24, out));
  EXPECT_EQ(out, std::vector<uint8_t>(payload.begin(), payload.begin() + 24));
  // Asking for a megabyte from a stream of 20000 bytes is no error, and the result is simply
  // shorter.
  ASSERT_TRUE(vrl::VtdbDecodePrefix(coded.data(), coded.size(), vrl::kCodingBzip2, 1u << 20, out));
  EXPECT_EQ(out, payload);
  // Ten bytes hold the stream's 4-byte header and the 6-byte mark of its first block, so no data
  // can be decoded yet.
  EXPECT_FALSE(vrl::VtdbDecodePrefix(coded.data(), 10, vrl::kCodingBzip2, 24, out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(vrl::VtdbDecodePrefix(coded.data(), coded.size(), 5, 24, out));
}

// Records are coded in the smallest bzip2 blocks, so a record's header comes
// out of its first block alone: the first half of a four-block stream gives
// the prefix, and the whole stream gives the record.
TEST(Vtdb, RecordsAreCodedInSmallBlocks) {
  // 350000 bytes at up to 100000 in a block need four blocks.
  const std::vector<uint8_t> payload = Payload(350000, 9);
  std::vector<uint8_t> coded, out;
  ASSERT_TRUE(vrl::VtdbEncodeBlock(payload.data(), payload.size(), vrl::kCodingBzip2, coded));
  // Fatal, because the next line reads four bytes and must not run past the end of a shorter
  // stream.
  ASSERT_GE(coded.size(), 4u);
  // The digit after BZh gives the block size in units of 100000 bytes, so 1 is the smallest.
  EXPECT_EQ(std::string(coded.begin(), coded.begin() + 4), "BZh1");
  // bzip2 gives out data only once a block is complete. Half of this stream still holds the first
  // block whole, while in one large block the cut would leave nothing to decode.
  ASSERT_TRUE(vrl::VtdbDecodePrefix(coded.data(), coded.size() / 2, vrl::kCodingBzip2, 64, out));
  EXPECT_EQ(out, std::vector<uint8_t>(payload.begin(), payload.begin() + 64));
  ASSERT_TRUE(vrl::VtdbDecodeBlock(coded.data(), coded.size(), vrl::kCodingBzip2, payload.size(), out));
  EXPECT_EQ(out, payload);
}

// Every cut of a valid archive reads without a crash and refuses cleanly.
TEST(Vtdb, TruncatedFilesAreRefused) {
  vrltest::TempDir dir;
  TwoRecords t;
  const std::vector<uint8_t> good = t.Build();
  // Goes byte by byte below 200, which takes in every cut within the file header, then in steps of
  // 97 to keep the number of files small. The full length is left out, as that file is valid.
  for (size_t len = 0; len < good.size(); len += (len < 200 ? 1 : 97)) {
    std::vector<uint8_t> f(good.begin(), good.begin() + len);
    ASSERT_TRUE(WriteBytes(dir / "t.d", f));
    vrl::TVTDb db = ReaderFor(dir / "t.d");
    std::vector<uint8_t> out;
    EXPECT_NE(db.Open(), 0) << len;  // the table is at the end
    // Long cuts still contain the whole of this record, but without the table it cannot be found.
    EXPECT_NE(db.ReadRecordStr("alpha", out), 0) << len;
    EXPECT_NE(db.ReadRecordStr("BetaRecord", out), 0) << len;
  }
}

TEST(Vtdb, CrcIsTheStandardCrc32) {
  const char* s = "123456789";
  // The published check value of CRC-32 for these nine digits. The length of 9 leaves out the
  // string's closing zero byte.
  EXPECT_EQ(vrl::VtdbCrc32(s, 9), 0xCBF43926u);
  EXPECT_EQ(vrl::VtdbCrc32(s, 0), 0u);
}

}  // namespace
