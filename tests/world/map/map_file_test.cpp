// The map file format: layout, writer, readers, limits, old-version
// conversion and the capped bzip2 codec.
#include "common/map_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/bzip2_codec.h"
#include "tests/world/map/map_builder.h"

using namespace vrl;
using vrltest::TestMap;

namespace {

// Reads from the first byte. The reader object is local, so a test that checks where reading
// stopped must make its own ByteReader and ask it for Pos().
MapReadResult Read(const std::vector<uint8_t>& bytes, MapReader who, MapData& out) {
  ByteReader r(bytes);
  return ReadMapFile(r, who, out);
}

// The bytes depend only on the index, so a test can call this again with the same size for the
// expected value instead of keeping a copy. The shifted term changes every 32 bytes, which keeps
// the data from being a plain 256-byte cycle. n must be at least 2 for the two leading letters.
std::vector<uint8_t> SomeBmp(size_t n) {
  std::vector<uint8_t> bmp(n);
  bmp[0] = 'B';
  bmp[1] = 'M';
  for (size_t i = 2; i < n; ++i) bmp[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
  return bmp;
}

// Low byte first: the bytes 02 01 give 0x0102. The shift binds tighter than the OR, so no inner
// brackets are needed.
uint16_t U16At(const std::vector<uint8_t>& b, size_t pos) { return static_cast<uint16_t>(b[pos] | b[pos + 1] << 8); }

// A map with every kind of section.
TestMap FullMap() {
  // Only the object list of this second builder is used, by SobSection below. Its grid and header
  // do not reach the file.
  TestMap sob_objects = TestMap::Boxed(20, 30);
  sob_objects.Object(SOBJ_TRIGGER, 4, 5, {{6, 2}, {8, 3}, {10, 20}, {14, 9}});
  TestMap m = TestMap::Boxed(20, 30);
  m.Title("Full").Author("Tester").Background(3).Code(5, 5, 200).Code(6, 6, 34);
  m.Object(SOBJ_TELEPORT, 2, 3, {{6, 10}, {8, 12}});
  m.Object(SOBJ_DOOR, 7, 8, {{6, 3}, {10, 0}, {12, 4}, {16, 1}, {20, 1}});
  // From here on the call order is the section order in the file: pal, loc, xyz, brk, sob.
  // EverySectionReadsBack finds them by index 0 to 4, so a new section belongs at the end. The
  // explicit LocSection call matters too, as locations still pending would be placed after all
  // other sections.
  m.Palette(SomeBmp(3000), 0x00FF00FF, 1);
  m.Location(3, 4, "Upper hall").Location(10, 20, "Pit").LocSection();
  m.Section("xyz", {1, 2, 3, 4, 5});
  m.BrkSection({"#####", "#...#", "#####"});
  m.SobSection(sob_objects);
  return m;
}

}  // namespace

// Pins the fixed offsets of the 154-byte header: magic at 0, version at 4, title length at 5 with
// 70 characters from 6, author length at 76 with 70 characters from 77, then width, height,
// background, game type and object count from 147 to 151.
TEST(MapFile, BareMapLayoutAndSize) {
  auto bytes = TestMap::Boxed(20, 30).Title("Arena").Author("me").Background(4).Bytes();
  ASSERT_EQ(bytes.size(), 754u);  // 154 + 20 x 30
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VMAP");
  EXPECT_EQ(bytes[4], 3);
  EXPECT_EQ(bytes[5], 5);  // title length
  EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 11), "Arena");
  for (size_t i = 11; i < 76; ++i) EXPECT_EQ(bytes[i], 0) << "title tail " << i;
  EXPECT_EQ(bytes[76], 2);
  // The two letters of the author take 77 and 78, so the zero tail starts at 79.
  for (size_t i = 79; i < 147; ++i) EXPECT_EQ(bytes[i], 0) << "author tail " << i;
  EXPECT_EQ(bytes[147], 20);
  EXPECT_EQ(bytes[148], 30);
  EXPECT_EQ(bytes[149], 4);
  EXPECT_EQ(bytes[150], 0);
  EXPECT_EQ(bytes[151], 0);
  EXPECT_EQ(U16At(bytes, 152), 0);
  EXPECT_EQ(bytes[154], 54);          // row 0 is wall
  // A cell lies at 154 + y * width + x, here 154 + 20 + 1 = 175.
  EXPECT_EQ(bytes[154 + 20 + 1], 0);  // row 1, column 1 empty
}

// Comparing bytes rather than fields also covers padding and string tails, which a comparison of
// the parsed values would miss.
TEST(MapFile, WriteReadWriteIsByteIdentical) {
  const auto first = FullMap().Bytes();
  MapData m;
  ASSERT_TRUE(Read(first, MapReader::kGame, m).Ok());
  std::vector<uint8_t> second;
  ASSERT_TRUE(WriteMapFile(m, second));
  EXPECT_EQ(first, second);
  // And a second build gives the same bytes (nothing depends on leftovers).
  EXPECT_EQ(first, FullMap().Bytes());
}

TEST(MapFile, EverySectionReadsBack) {
  MapData m;
  ASSERT_TRUE(Read(FullMap().Bytes(), MapReader::kGame, m).Ok());
  EXPECT_EQ(m.header.title.Str(), "Full");
  EXPECT_EQ(m.header.author.Str(), "Tester");
  EXPECT_EQ(m.header.background, 3);
  EXPECT_EQ(m.Code(5, 5), 200);
  // The trigger is not counted here: objects of a "sob" section stay in that section's payload
  // until DecodeObjectSection reads them.
  ASSERT_EQ(m.objects.size(), 2u);
  EXPECT_EQ(m.objects[0].objtype, SOBJ_TELEPORT);
  // The named fields and Word() reach the same storage: FullMap set the words at offsets 6 and 8
  // to 10 and 12, and they are read here as lenght and dir.
  EXPECT_EQ(m.objects[0].lenght, 10);
  EXPECT_EQ(m.objects[0].dir, 12);
  EXPECT_EQ(m.objects[1].Word(12), 4);
  ASSERT_EQ(m.sections.size(), 5u);

  const auto& pal = m.sections[0];
  EXPECT_EQ(pal.head.kind.Str(), "pal");
  EXPECT_EQ(pal.head.transcolor, 0x00FF00FF);
  EXPECT_EQ(pal.head.transparent, 1);
  std::vector<uint8_t> bmp;
  // The flag must match how the palette was stored. FullMap used the builder's default, which
  // compresses; a raw palette is decoded with false.
  ASSERT_EQ(DecodePaletteSection(pal, true, bmp), Bzip2Status::kOk);
  EXPECT_EQ(bmp, SomeBmp(3000));

  const auto locs = DecodeLocationSection(m.sections[1]);
  ASSERT_EQ(locs.size(), 2u);
  EXPECT_EQ(locs[0].name.Str(), "Upper hall");
  EXPECT_EQ(locs[1].x, 10);
  EXPECT_EQ(locs[1].y, 20);

  EXPECT_EQ(m.sections[2].head.kind.Str(), "xyz");
  // A "brk" section carries its width in info1 and its height in info2, here the 5 x 3 grid of
  // FullMap.
  EXPECT_EQ(m.sections[3].head.info1, 5);
  EXPECT_EQ(m.sections[3].head.info2, 3);
  const auto sob = DecodeObjectSection(m.sections[4]);
  ASSERT_EQ(sob.size(), 1u);
  EXPECT_EQ(sob[0].objtype, SOBJ_TRIGGER);
  EXPECT_EQ(sob[0].target, 9);
}

TEST(MapFile, ObjectRecordLayoutFollowsTheGrid) {
  TSpecialObject o;
  o.active = 1;
  o.x = 0x0102;
  o.y = 0x0304;
  // Each word gets a value naming its own offset, from 0x1006 to 0x1014, so two swapped fields
  // would show up. The loop stops at 20 because the object type sits at 22.
  for (int off = 6; off <= 20; off += 2) o.Word(off) = static_cast<uint16_t>(0x1000 + off);
  o.objtype = SOBJ_AREA_PAIN;
  o.reserved1 = 0x55;  // padding is written as zero whatever the record holds
  o.reserved23 = 0x66;
  auto bytes = TestMap::Boxed(20, 30).RawObject(o).Bytes();
  ASSERT_EQ(bytes.size(), 754u + 24u);
  EXPECT_EQ(bytes[151], 1);
  const size_t at = 754;
  EXPECT_EQ(bytes[at + 0], 1);
  EXPECT_EQ(bytes[at + 1], 0);
  EXPECT_EQ(U16At(bytes, at + 2), 0x0102);
  EXPECT_EQ(U16At(bytes, at + 4), 0x0304);
  for (int off = 6; off <= 20; off += 2) EXPECT_EQ(U16At(bytes, at + off), 0x1000 + off) << off;
  EXPECT_EQ(bytes[at + 22], SOBJ_AREA_PAIN);
  EXPECT_EQ(bytes[at + 23], 0);
}

TEST(MapFile, LocationsOfScatteredSlotsAreWrittenInOrder) {
  TMapLocation slots[kMaxMapLocations];
  slots[2].used = 1;  // slot 3
  slots[2].name = "three";
  slots[6].used = 1;  // slot 7
  slots[6].x = 7;
  slots[6].name = "seven";
  MapSectionData s;
  ASSERT_TRUE(MakeLocationSection(slots, kMaxMapLocations, s));
  // Only the two used slots take room, at 68 bytes each; the empty slots between them leave no
  // gap.
  EXPECT_EQ(s.head.size, 2 * 68);
  const auto back = DecodeLocationSection(s);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name.Str(), "three");
  EXPECT_EQ(back[1].name.Str(), "seven");
  EXPECT_EQ(back[1].x, 7);
  // No used slot: no section.
  TMapLocation none[kMaxMapLocations];
  EXPECT_FALSE(MakeLocationSection(none, kMaxMapLocations, s));
}

TEST(MapFile, UnknownSectionIsSkippedByEveryReader) {
  TestMap m = TestMap::Boxed(20, 30);
  // The unknown section stands between two known ones on purpose. If a reader missed its 77 bytes
  // by even one, the head of the "loc" section after it would be misread.
  m.Palette(SomeBmp(100)).Section("zzz", std::vector<uint8_t>(77, 0xAB)).Location(1, 1, "spot").LocSection();
  for (MapReader who : {MapReader::kGame, MapReader::kEditor}) {
    MapData d;
    ASSERT_TRUE(Read(m.Bytes(), who, d).Ok());
    ASSERT_EQ(d.sections.size(), 3u);
    EXPECT_EQ(DecodeLocationSection(d.sections[2]).at(0).name.Str(), "spot");
  }
}

TEST(MapFile, OverlongStringLengthIsCutNotRefused) {
  auto bytes = TestMap::Boxed(20, 30).Bytes();
  bytes[5] = 200;  // title length byte beyond the field
  // The whole 70-byte field is filled, so the cut title consists of 70 real characters and not of
  // zero padding.
  std::memset(&bytes[6], 'x', 70);
  MapData d;
  ASSERT_TRUE(Read(bytes, MapReader::kGame, d).Ok());
  EXPECT_EQ(d.header.title.Size(), 70u);
  // Written back, the length is the field's and the file is otherwise equal.
  std::vector<uint8_t> out;
  ASSERT_TRUE(WriteMapFile(d, out));
  EXPECT_EQ(out[5], 70);
}

// Each reader has its own set of magics and versions. The writer puts out whatever magic and
// version the builder was given, which is what makes the refused combinations possible here. With
// no objects on the map, the version 2 file needs no old-style object records.
TEST(MapFile, ReadersAcceptTheirMagicAndVersions) {
  struct Case {
    const char* magic;
    uint8_t version;
    MapReader who;
    MapFileError want;
  } cases[] = {
      {"VMAP", 3, MapReader::kGame, MapFileError::kNone},
      {"VMAP", 4, MapReader::kGame, MapFileError::kNone},
      {"VMAP", 5, MapReader::kGame, MapFileError::kBadVersion},
      {"VMAP", 2, MapReader::kGame, MapFileError::kBadVersion},
      {"VDEM", 3, MapReader::kGame, MapFileError::kBadMagic},
      {"XMAP", 3, MapReader::kGame, MapFileError::kBadMagic},
      {"VMAP", 3, MapReader::kEditor, MapFileError::kNone},
      {"VDEM", 3, MapReader::kEditor, MapFileError::kNone},
      {"VMAP", 4, MapReader::kEditor, MapFileError::kBadVersion},
      {"VMAP", 2, MapReader::kEditorConvert, MapFileError::kNone},
      {"VMAP", 3, MapReader::kEditorConvert, MapFileError::kBadVersion},
      {"VDEM", 7, MapReader::kDemo, MapFileError::kNone},
      {"VDEM", 8, MapReader::kDemo, MapFileError::kBadVersion},
      {"VMAP", 3, MapReader::kDemo, MapFileError::kBadMagic},
  };
  for (const auto& c : cases) {
    MapData d;
    auto res = Read(TestMap::Boxed(20, 30).Magic(c.magic, c.version).Bytes(), c.who, d);
    EXPECT_EQ(res.error, c.want) << c.magic << " " << int(c.version) << " reader " << int(c.who);
    if (c.want == MapFileError::kBadVersion) {
      // The result carries the version found, so a caller can tell the user which one was refused.
      EXPECT_EQ(res.version, c.version);
    }
  }
}

// Broken files: each is refused with its error and the output untouched.
TEST(MapFile, BrokenFilesAreRefused) {
  // 778 bytes in all. The cases below are made from this one file, so each differs from a readable
  // map in one respect.
  const auto good = TestMap::Boxed(20, 30).Object(SOBJ_BUTTON, 2, 2).Bytes();  // 154 + 600 + 24
  // The declared size and the real payload length are separate arguments, so a head can promise
  // more than follows: 1000 bytes declared with 999 present is truncated.
  auto with_head = [](const std::vector<uint8_t>& file, const char* kind, int32_t size, uint8_t info1, uint16_t info2,
                      size_t payload) {
    return vrltest::AppendSection(file, kind, size, info1, info2, std::vector<uint8_t>(payload));
  };
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  // Changes one byte in a copy. Position 147 is the width, 148 the height and 151 the object
  // count; a count of 5 asks for 120 bytes of records where 24 exist.
  auto patch = [&](size_t pos, uint8_t v) {
    auto b = good;
    b[pos] = v;
    return b;
  };
  // The wanted error also fixes the order of the checks. A width of 251 would need a grid of 7530
  // cells, far more than the file holds, yet the answer must be a bad size and not a truncated
  // file. The "brk" height of 300 is there because info2 has 16 bits: narrowed to a byte it would
  // become 44 and look valid. Two "sob" records need 48 bytes, so a size of 24 is refused.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    MapFileError want;
  } cases[] = {
      {"empty", {}, MapFileError::kTruncated},
      {"half header", cut(100), MapFileError::kTruncated},
      {"header only", cut(154), MapFileError::kTruncated},
      {"grid cut", cut(154 + 599), MapFileError::kTruncated},
      {"object cut", cut(154 + 600 + 23), MapFileError::kTruncated},
      {"objects past the end", patch(151, 5), MapFileError::kTruncated},
      {"width 0", patch(147, 0), MapFileError::kBadSize},
      {"height 0", patch(148, 0), MapFileError::kBadSize},
      {"width 251", patch(147, 251), MapFileError::kBadSize},
      {"height 255", patch(148, 255), MapFileError::kBadSize},
      {"partial section head",
       [&] {
         // Ten bytes are too few for a section head. A map file must end exactly after a section,
         // unlike a demo stream, where a short rest belongs to the records.
         auto b = good;
         b.resize(b.size() + 10);
         return b;
       }(),
       MapFileError::kTruncated},
      {"negative size", with_head(good, "zzz", -5, 0, 0, 0), MapFileError::kBadSection},
      {"size past the end", with_head(good, "pal", 1000, 0, 0, 999), MapFileError::kTruncated},
      {"51 locations", with_head(good, "loc", 51 * 68, 0, 0, 51 * 68), MapFileError::kBadSection},
      {"brk width 0", with_head(good, "brk", 0, 0, 3, 0), MapFileError::kBadSection},
      {"brk height 251", with_head(good, "brk", 251, 1, 251, 251), MapFileError::kBadSection},
      {"brk height 300", with_head(good, "brk", 300, 1, 300, 300), MapFileError::kBadSection},
      {"brk rows past its size", with_head(good, "brk", 10, 5, 5, 10), MapFileError::kBadSection},
      {"sob count past its size", with_head(good, "sob", 24, 2, 0, 24), MapFileError::kBadSection},
  };
  for (const auto& c : cases) {
    MapData d;
    // Marker values: if the reader filled the output before it had accepted the whole file, one of
    // them would be gone.
    d.header.title = "untouched";
    d.grid = {9};
    auto res = Read(c.bytes, MapReader::kGame, d);
    EXPECT_EQ(res.error, c.want) << c.what;
    EXPECT_FALSE(res.detail.empty()) << c.what;
    EXPECT_EQ(d.header.title.Str(), "untouched") << c.what;
    EXPECT_EQ(d.grid, std::vector<uint8_t>{9}) << c.what;
  }
  // Exactly 50 locations is fine.
  MapData d;
  // The limit itself is allowed: 50 * 68 = 3400 bytes pass, while the 51 entries in the table
  // above are refused.
  EXPECT_TRUE(Read(with_head(good, "loc", 50 * 68, 0, 0, 50 * 68), MapReader::kGame, d).Ok());
}

TEST(MapFile, EditorSkipsBrkAndSobBySize) {
  // The editor does not read these sections, so their inner counts do not matter.
  TestMap m = TestMap::Boxed(20, 30);
  // Both sections contradict themselves: a 0 x 0 grid with 7 bytes, and 9 records claimed in 3
  // bytes. The editor steps over them by size and accepts the file, while the game checks the
  // counts and refuses it.
  m.Section("brk", std::vector<uint8_t>(7, 1), 0, 0).Section("sob", std::vector<uint8_t>(3, 1), 9);
  MapData d;
  EXPECT_TRUE(Read(m.Bytes(), MapReader::kEditor, d).Ok());
  EXPECT_EQ(Read(m.Bytes(), MapReader::kGame, d).error, MapFileError::kBadSection);
}

TEST(MapFile, WriterRefusesWhatTheFormatCannotCarry) {
  std::vector<uint8_t> out;
  std::string error;
  TestMap many = TestMap::Boxed(20, 30);
  // The object count is a single byte in the header, so 255 is the most a file can state.
  for (int i = 0; i < 255; ++i) many.Object(SOBJ_TELEPORT, 1, 1);
  EXPECT_TRUE(WriteMapFile(many.Data(), out, &error));
  EXPECT_EQ(out[151], 255);
  many.Object(SOBJ_TELEPORT, 1, 1);  // the 256th: count 0 plus 256 records is never written
  EXPECT_FALSE(WriteMapFile(many.Data(), out, &error));
  // A refused write leaves the output empty, even though the successful write before had filled
  // it.
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(error.empty());

  MapData bad = TestMap::Boxed(20, 30).Data();
  // 599 cells no longer match the 20 x 30 of the header.
  bad.grid.pop_back();
  EXPECT_FALSE(WriteMapFile(bad, out));
  bad = TestMap::Boxed(20, 30).Data();
  bad.header.width = 0;
  EXPECT_FALSE(WriteMapFile(bad, out));
}

TEST(MapFile, DemoStreamStopsAtTheFirstRecord) {
  TestMap m = TestMap::Boxed(20, 30).Magic("VDEM", 5).GameType(3);
  // This palette is stored raw, so it has to be decoded with false below.
  m.Palette(SomeBmp(500), 0x123456, 1, /*compress=*/false).Location(2, 2, "x").LocSection();
  auto block = m.Bytes();
  const size_t block_size = block.size();
  // A record that happens to be 24 bytes or longer, then a short one.
  std::vector<uint8_t> records(30, 0x11);
  records.insert(records.end(), {1, 2, 3});
  block.insert(block.end(), records.begin(), records.end());
  ByteReader r(block);
  MapData d;
  ASSERT_TRUE(ReadMapFile(r, MapReader::kDemo, d).Ok());
  EXPECT_EQ(r.Pos(), block_size);
  EXPECT_EQ(d.header.gametype, 3);
  std::vector<uint8_t> bmp;
  ASSERT_EQ(DecodePaletteSection(d.sections.at(0), false, bmp), Bzip2Status::kOk);
  EXPECT_EQ(bmp, SomeBmp(500));

  // Fewer than 24 bytes after the map block: the block ends there.
  auto shortrec = m.Bytes();
  shortrec.insert(shortrec.end(), {1, 2, 3, 4, 5});
  ByteReader r2(shortrec);
  ASSERT_TRUE(ReadMapFile(r2, MapReader::kDemo, d).Ok());
  EXPECT_EQ(r2.Pos(), block_size);
}

// A demo's map block holds each of its two sections at most once: a
// repeat is refused instead of being read again (a block of repeated
// sections would otherwise run on for as long as the stream goes). The
// largest block the reader takes stays within the block cap.
TEST(MapFile, DemoMapBlockRefusesARepeatedSection) {
  const auto block = TestMap::Boxed(20, 30).Magic("VDEM", 7).Bytes();
  auto with = [&](std::initializer_list<const char*> kinds) {
    auto b = block;
    for (const char* kind : kinds) {
      // The size of a "loc" section must hold whole entries, so it gets one blank entry of 68
      // bytes. The string_view makes this a comparison of text and not of pointers.
      const size_t size = std::string_view(kind) == "loc" ? 68 : 100;
      b = vrltest::AppendSection(b, kind, static_cast<int32_t>(size), 0, 0, std::vector<uint8_t>(size));
    }
    return b;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* refusal;  // nullptr: read
  } cases[] = {
      {"pal and loc", with({"pal", "loc"}), nullptr},
      {"loc before pal", with({"loc", "pal"}), nullptr},
      {"loc twice", with({"loc", "loc"}), "section \"loc\" appears twice"},
      {"pal twice", with({"pal", "loc", "pal"}), "section \"pal\" appears twice"},
  };
  for (const auto& c : cases) {
    MapData d;
    const MapReadResult res = Read(c.bytes, MapReader::kDemo, d);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(res.Ok()) << c.what << ": " << res.detail;
      EXPECT_EQ(d.sections.size(), 2u) << c.what;
    } else {
      EXPECT_EQ(res.error, MapFileError::kBadSection) << c.what;
      // The exact text is compared, so a change to the reader's wording has to be made here as
      // well.
      EXPECT_EQ(res.detail, c.refusal) << c.what;
    }
  }
  // A map file may still carry a section twice (the last one counts).
  MapData d;
  auto file = TestMap::Boxed(20, 30).Bytes();
  for (int i = 0; i < 2; ++i) file = vrltest::AppendSection(file, "loc", 68, 0, 0, std::vector<uint8_t>(68));
  EXPECT_TRUE(Read(file, MapReader::kGame, d).Ok());

  // The largest block: 250 x 250, 255 objects, a full palette, 50 places.
  TestMap big = TestMap::Boxed(250, 250).Magic("VDEM", 7);
  // Together with the header and the grid this gives 154 + 62500 + 255 * 24 = 68774 bytes before
  // the two sections.
  for (int i = 0; i < 255; ++i) big.Object(SOBJ_TELEPORT, 1, 1);
  auto largest = vrltest::AppendSection(big.Bytes(), "pal", static_cast<int32_t>(kMaxPaletteBytes), 0, 0,
                                        std::vector<uint8_t>(kMaxPaletteBytes));
  largest = vrltest::AppendSection(largest, "loc", kMaxLocationSectionSize, 0, 0,
                                   std::vector<uint8_t>(size_t(kMaxLocationSectionSize)));
  // Equality ties the cap to the format: raising the palette, location or object limit without
  // adjusting kMaxDemoMapBlockBytes fails here.
  ASSERT_EQ(largest.size(), kMaxDemoMapBlockBytes);
  // With 30 more bytes the reader has something that could be a head, so it must stop at the
  // block's end by itself and not because the data ran out.
  largest.insert(largest.end(), 30, 0x11);  // a record follows
  ByteReader r(largest);
  ASSERT_TRUE(ReadMapFile(r, MapReader::kDemo, d).Ok());
  EXPECT_EQ(r.Pos(), kMaxDemoMapBlockBytes);
}

TEST(MapFile, OldFormatRecordsAndCodesConvert) {
  // The file is put together by hand because the map builder writes objects as 24-byte records,
  // while version 2 has 18-byte ones.
  ByteWriter w;
  TMapHeader h;
  h.version = 2;
  h.width = 4;
  h.height = 2;
  h.objectcount = 1;
  WriteMapHeader(w, h);
  const uint8_t grid[8] = {8, 36, 30, 35, 23, 238, 255, 237};
  w.Bytes(grid, 8);
  TOldSpecialObject old;
  old.used = 1;
  old.pos_x = 3;
  old.pos_y = 1;
  // The three word fields get values above 255, so a lost high byte would be noticed. The byte
  // fields simply hold the number in their name, which is also the word offset they must land on
  // after widening.
  old.word6 = 600;
  old.word8 = 800;
  old.word10 = 1000;
  old.byte12 = 12;
  old.byte14 = 14;
  old.type = SOBJ_DOOR;
  old.byte16 = 16;
  old.byte18 = 18;
  old.byte20 = 20;
  WriteOldSpecialObject(w, old);
  ASSERT_EQ(w.Size(), 154u + 8 + 18);

  MapData d;
  // Reading already turns the object records into the new form, but the grid still holds the old
  // codes. ConvertOldMap below does the grid and raises the version.
  ASSERT_TRUE(Read(w.Data(), MapReader::kEditorConvert, d).Ok());
  ASSERT_EQ(d.objects.size(), 1u);
  const TSpecialObject& o = d.objects[0];
  EXPECT_EQ(o.active, 1);
  EXPECT_EQ(o.x, 3);
  EXPECT_EQ(o.y, 1);
  EXPECT_EQ(o.Word(6), 600);
  EXPECT_EQ(o.Word(8), 800);
  EXPECT_EQ(o.Word(10), 1000);
  EXPECT_EQ(o.Word(12), 12);
  EXPECT_EQ(o.Word(14), 14);
  EXPECT_EQ(o.Word(16), 16);
  EXPECT_EQ(o.Word(18), 18);
  EXPECT_EQ(o.Word(20), 20);
  EXPECT_EQ(o.objtype, SOBJ_DOOR);

  // The return value counts the cells whose code had to be clamped. 237 is not among them, since
  // it maps to 255 exactly.
  EXPECT_EQ(ConvertOldMap(d), 2);  // 238 and 255 kept as walls
  EXPECT_EQ(d.header.version, 3);
  // Wall codes move up by 18, so 36 becomes 54 and 237 becomes 255. 238 would need 256, which does
  // not fit in a byte, so it and 255 end at 255.
  EXPECT_EQ(d.grid, (std::vector<uint8_t>{27, 54, 37, 34, 19, 255, 255, 255}));
}

TEST(MapFile, OldBrickCodeTable) {
  const std::pair<int, int> table[] = {{0, 0},   {7, 7},   {8, 27},  {9, 8},   {19, 18}, {20, 20},  {22, 22},
                                       {23, 19}, {24, 23}, {27, 26}, {28, 29}, {29, 30}, {30, 37},  {31, 39},
                                       {32, 33}, {33, 38}, {34, 31}, {35, 34}, {36, 54}, {237, 255}};
  for (auto [old_code, want] : table) {
    // Starts at the opposite of the expected answer, here and in the loop below, so the function
    // has to write the flag in both cases.
    bool clamped = true;
    EXPECT_EQ(ConvertOldBrickCode(static_cast<uint8_t>(old_code), &clamped), want) << old_code;
    EXPECT_FALSE(clamped) << old_code;
  }
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int c = 238; c <= 255; ++c) {
    bool clamped = false;
    EXPECT_GE(ConvertOldBrickCode(static_cast<uint8_t>(c), &clamped), BRICK_WALL_FIRST) << c;
    EXPECT_TRUE(clamped) << c;
  }
}

TEST(Bzip2Codec, RoundTripAndCaps) {
  const auto data = SomeBmp(200000);
  std::vector<uint8_t> packed, back;
  ASSERT_TRUE(Bzip2Compress(data.data(), data.size(), packed));
  EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "BZh9");  // block size 9
  // The room given equals the output size exactly, so this also shows that the cap is inclusive.
  ASSERT_EQ(Bzip2Decompress(packed.data(), packed.size(), data.size(), back), Bzip2Status::kOk);
  EXPECT_EQ(back, data);
  // One byte less room than the output: refused, nothing returned.
  EXPECT_EQ(Bzip2Decompress(packed.data(), packed.size(), data.size() - 1, back), Bzip2Status::kTooLarge);
  EXPECT_TRUE(back.empty());
  // A stream cut short, and bytes that are no stream.
  EXPECT_EQ(Bzip2Decompress(packed.data(), packed.size() / 2, 1 << 20, back), Bzip2Status::kCorrupt);
  // The first four bytes are a proper bzip2 signature, so the check has to go beyond the
  // signature.
  const std::vector<uint8_t> junk = {'B', 'Z', 'h', '9', 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(Bzip2Decompress(junk.data(), junk.size(), 1 << 20, back), Bzip2Status::kCorrupt);
  EXPECT_EQ(Bzip2Decompress(nullptr, 0, 1 << 20, back), Bzip2Status::kCorrupt);
  // Empty input compresses to a valid empty stream.
  ASSERT_TRUE(Bzip2Compress(nullptr, 0, packed));
  // A cap of 0 is enough for an empty stream and does not count as too large.
  EXPECT_EQ(Bzip2Decompress(packed.data(), packed.size(), 0, back), Bzip2Status::kOk);
}

TEST(Bzip2Codec, PaletteBombIsCapped) {
  const std::vector<uint8_t> zeros(16u << 20, 0);  // 16 MiB packs into a few dozen bytes
  MapSectionData pal;
  // Making the section succeeds at this size: the cap is applied when the palette is decoded.
  ASSERT_TRUE(MakePaletteSection(zeros, 0, 0, true, pal));
  // The packed size reveals nothing about the 16 MiB behind it, so the limit has to be on the
  // output.
  EXPECT_LT(pal.payload.size(), 4096u);
  std::vector<uint8_t> bmp;
  EXPECT_EQ(DecodePaletteSection(pal, true, bmp), Bzip2Status::kTooLarge);
  EXPECT_TRUE(bmp.empty());
  // A raw (demo) palette above the cap is refused too.
  MapSectionData raw;
  // One byte over the cap. With no compression the payload is the palette itself.
  ASSERT_TRUE(MakePaletteSection(std::vector<uint8_t>(kMaxPaletteBytes + 1), 0, 0, false, raw));
  EXPECT_EQ(DecodePaletteSection(raw, false, bmp), Bzip2Status::kTooLarge);
}
