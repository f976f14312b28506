/*
 * Checks how LoadGrafix fills a TextureTable from two archives, replacement pictures on disk, font
 * files and a map palette. The tests write small archives from the list in NamedSlots, point a
 * GrafixSources at them, load, and inspect slots by number. Several use the helper Sources, which
 * also collects the loader's messages in the global g_reports and empties it on each call. Where a
 * table is loaded a second time, FinalizeAll comes first, so what is found afterwards belongs to
 * the second load.
 */
#include "game/assets/texture_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/assets/asset_fixtures.h"
#include "tests/common/test_dir.h"

namespace {

using vrltest::TestPicture;
using vrltest::WriteBytes;

// A pair of small archives holding every named record (2 x 2 pixels).
struct MiniArchives {
  // Declared before the readers so that it is destroyed after them, and the files exist as long as
  // the readers do.
  vrltest::TempDir dir;
  vrl::TVTDb a1, a2;
  MiniArchives() {
    vrl::VtdbWriter w1, w2;
    // Driven by the loader's own list, so a record added there gets its picture here without a
    // change to this code.
    for (const vrl::NamedSlot& s : vrl::NamedSlots())
      (s.archive == 1 ? w1 : w2).AddRecord(s.record, vrltest::MakeAgfx(2, 2, 0, 0, 1));
    WriteBytes(dir / "graph.d", w1.Build());
    WriteBytes(dir / "graph2.d", w2.Build());
    a1 = vrltest::ReaderFor(dir / "graph.d");
    a2 = vrltest::ReaderFor(dir / "graph2.d");
  }
};

// Messages since the last call of Sources, not since the last load. A test that loads twice from
// one GrafixSources sees both loads added up.
std::vector<std::string> g_reports;

vrl::GrafixSources Sources(MiniArchives& m, const std::string& base, const std::string& game) {
  vrl::GrafixSources s;
  // The result points into m, so m must outlive it.
  s.archive1 = &m.a1;
  s.archive2 = &m.a2;
  s.base_dir = base;
  s.game_dir = game;
  g_reports.clear();
  s.report = [](const std::string& line) { g_reports.push_back(line); };
  return s;
}

TEST(TextureTable, SlotsAndOrder) {
  const auto& slots = vrl::NamedSlots();
  // 74 slots in all, 44 from the first archive and so 30 from the second. Adding or moving a
  // record means changing these numbers.
  EXPECT_EQ(slots.size(), 74u);
  int archive1 = 0;
  for (const auto& s : slots) archive1 += s.archive == 1;
  EXPECT_EQ(archive1, 44);
  // dom1_2 (slot 53) loads before dom1_3 (slot 52); env_lava before 58.
  auto pos = [&](int slot) {
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i].slot == slot) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(pos(53), pos(52));
  EXPECT_LT(pos(57), pos(19));
  EXPECT_LT(pos(19), pos(58));
  EXPECT_EQ(vrl::FontFiles()[2].index, 1);  // Font2b is font index 1
}

// The records are decoded several at a time; every slot must end as a load
// of its own record alone would leave it, pixel for pixel.
TEST(TextureTable, EverySlotHoldsItsOwnRecord) {
  vrltest::TempDir dir;
  vrl::VtdbWriter w1, w2;
  int n = 0;
  for (const vrl::NamedSlot& s : vrl::NamedSlots()) {
    // For record 7 the sizes passed are 16 and 6 and the count is 2. Such shapes repeat after 30
    // records, so k is also put in the red byte of the pixels, where it fits because it ends at
    // 74. A picture that lands in the wrong slot then differs even if its shape agrees.
    const int k = ++n;  // a picture of its own per record: size and pixels
    (s.archive == 1 ? w1 : w2)
        .AddRecord(s.record,
                   vrltest::MakeAgfx(8 + 4 * (k % 5), 4 + 2 * (k % 3), 0, 0, 1 + k % 2, [k](int t, int x, int y) {
                     return 0xFF000000u | static_cast<uint32_t>(k) << 16 | static_cast<uint32_t>(t * 64 + y) << 8 |
                            static_cast<uint32_t>(x);
                   }));
  }
  ASSERT_TRUE(WriteBytes(dir / "graph.d", w1.Build()));
  ASSERT_TRUE(WriteBytes(dir / "graph2.d", w2.Build()));
  const vrl::TVTDb a1 = vrltest::ReaderFor(dir / "graph.d"), a2 = vrltest::ReaderFor(dir / "graph2.d");
  vrl::GrafixSources src;
  src.archive1 = &a1;
  src.archive2 = &a2;
  auto table = std::make_unique<vrl::TextureTable>();
  vrl::LoadGrafix(*table, src);
  auto check = [&](int slot, const char* record, int archive, int32_t format) {
    vrl::TAGFImage alone;
    // A slot lists either a fixed format or a class. The class is resolved here from the same
    // sources the table was loaded with, so that the lone load asks for the format the table
    // should have used.
    const int32_t f = format == vrl::FMT_CLASS_OPAQUE  ? src.opaque_format
                      : format == vrl::FMT_CLASS_ALPHA ? src.alpha_format
                                                       : format;
    ASSERT_EQ(alone.LoadFromArchive(archive == 1 ? a1 : a2, f, record), 0) << record;
    const vrl::TAGFImage& got = table->Images[static_cast<size_t>(slot)];
    EXPECT_EQ(got.Initialized, 1) << slot;
    EXPECT_EQ(got.Format, alone.Format) << slot;
    EXPECT_EQ(got.TextureWidth, alone.TextureWidth) << slot;
    EXPECT_EQ(got.TextureHeight, alone.TextureHeight) << slot;
    EXPECT_TRUE(got.Textures == alone.Textures) << slot << " " << record;
  };
  for (const vrl::NamedSlot& s : vrl::NamedSlots()) check(s.slot, s.record, s.archive, s.format);
  // The puff slot is not in NamedSlots and is checked by hand. Its record must also belong to a
  // named slot, as the archives here hold no other records.
  check(vrl::kPuffSlot, "smoke32b", 1, vrl::FMT_CLASS_ALPHA);
}

// For a back end that draws no pixels the pictures are only described:
// every slot and font gets the grid and metrics a full load gives, and no
// texels, which stay in the archives until asked for.
TEST(TextureTable, DescribedSlotsMatchLoadedOnes) {
  vrltest::TempDir dir;
  vrl::VtdbWriter w1, w2;
  int n = 0;
  for (const vrl::NamedSlot& s : vrl::NamedSlots()) {
    const int k = ++n;
    (s.archive == 1 ? w1 : w2)
        .AddRecord(s.record, vrltest::MakeAgfx(8 + 4 * (k % 5), 4 + 2 * (k % 3), 4, 2, 1 + k % 2));
  }
  ASSERT_TRUE(WriteBytes(dir / "graph.d", w1.Build()));
  ASSERT_TRUE(WriteBytes(dir / "graph2.d", w2.Build()));
  std::filesystem::create_directories(dir.Path() + "/system");
  // Three glyphs for codes 32 to 34, loaded as font 5. The text measured at the end, an
  // exclamation mark and a quotation mark, is 5 + 7 = 12 wide.
  ASSERT_TRUE(WriteBytes(dir / "system/verdana8.fnt", vrltest::MakeFontArchive(32, {{3, 9}, {5, 9}, {7, 11}})));
  const vrl::TVTDb a1 = vrltest::ReaderFor(dir / "graph.d"), a2 = vrltest::ReaderFor(dir / "graph2.d");
  vrl::GrafixSources src;
  src.archive1 = &a1;
  src.archive2 = &a2;
  src.base_dir = dir.Path();
  auto loaded = std::make_unique<vrl::TextureTable>(), described = std::make_unique<vrl::TextureTable>();
  vrl::LoadGrafix(*loaded, src);
  // Only this flag changes between the two loads, so a difference in the tables comes from
  // describing.
  src.describe_only = true;
  vrl::LoadGrafix(*described, src);
  int slots = 0;
  for (int slot = 0; slot < vrl::kImageSlots; ++slot) {
    const vrl::TAGFImage& a = loaded->Images[static_cast<size_t>(slot)];
    const vrl::TAGFImage& b = described->Images[static_cast<size_t>(slot)];
    // Compared before empty slots are skipped, so a slot filled in one table and empty in the
    // other is caught too.
    ASSERT_EQ(b.Initialized, a.Initialized) << slot;
    if (!a.Initialized) continue;
    ++slots;
    EXPECT_EQ(b.TexelsPending, 1) << slot;
    EXPECT_TRUE(b.Textures.empty()) << slot;
    EXPECT_EQ(b.Format, a.Format) << slot;
    EXPECT_EQ(b.TextureCount, a.TextureCount) << slot;
    EXPECT_EQ(b.TextureWidth, a.TextureWidth) << slot;
    EXPECT_EQ(b.PatternWidth, a.PatternWidth) << slot;
    EXPECT_EQ(b.PatternHeight, a.PatternHeight) << slot;
    EXPECT_EQ(b.PatternCount, a.PatternCount) << slot;
  }
  // Guards against a loop that skipped too much: 74 named slots and the puff slot make 75.
  EXPECT_EQ(slots, static_cast<int>(vrl::NamedSlots().size()) + 1);  // and the puff slot
  EXPECT_EQ(described->GibPatternCount(), loaded->GibPatternCount());
  const vrl::TPowerFont& font = described->Fonts[5];
  ASSERT_EQ(font.Loaded, 1);
  EXPECT_EQ(font.Image.TexelsPending, 1);
  EXPECT_EQ(font.Widths, loaded->Fonts[5].Widths);
  EXPECT_EQ(font.TextWidth("!\""), loaded->Fonts[5].TextWidth("!\""));
}

TEST(TextureTable, CustomPicturesReplaceRecords) {
  MiniArchives m;
  vrltest::TempDir base, game;
  std::filesystem::create_directories(game.Path() + "/custom");
  std::filesystem::create_directories(base.Path() + "/Custom");
  // TGA bytes under a .jpg name, placed in the game folder, while the other bad picture lies in
  // the base folder. Both folders are thus shown to be searched.
  ASSERT_TRUE(WriteBytes(game / "custom/bg_3.jpg", vrl::EncodeTga(TestPicture(1, 1), 1, 1)));  // not a JPEG
  // Names resolve case-insensitively.
  ASSERT_TRUE(WriteBytes(base / "Custom/BG_5.JPG", {0xFF, 0xD8, 0xFF}));  // damaged
  auto table = std::make_unique<vrl::TextureTable>();
  vrl::LoadGrafix(*table, Sources(m, base.Path(), game.Path()));
  // A replacement that is not a readable picture is reported; the slot
  // stays empty and loading goes on.
  EXPECT_EQ(table->Images[13].Initialized, 0);
  EXPECT_EQ(table->Images[15].Initialized, 0);
  EXPECT_EQ(g_reports.size(), 2u);
  EXPECT_EQ(table->Images[12].Initialized, 1);
  EXPECT_EQ(table->Images[80].Initialized, 1);
  EXPECT_EQ(table->Images[81].Initialized, 1);  // the puff slot

  // Readable replacements: whole pictures on power-of-two textures.
  vrltest::TempDir base2;
  std::filesystem::create_directories(base2.Path() + "/custom");
  std::filesystem::create_directories(base2.Path() + "/system");
  using vrltest::TestJpeg;
  // 300 pixels need a texture 512 wide, the next power of two, while the pattern keeps the
  // picture's own 300.
  ASSERT_TRUE(WriteBytes(base2 / "custom/bg_3.jpg", TestJpeg(300, 200)));
  ASSERT_TRUE(WriteBytes(base2 / "custom/stats.jpg", TestJpeg(40, 30)));
  ASSERT_TRUE(WriteBytes(base2 / "custom/console.jpg", TestJpeg(64, 64)));
  ASSERT_TRUE(WriteBytes(base2 / "system/p2.dat", TestJpeg(16, 16)));
  // Clears the results of the first load. The reports are cleared separately, by the call of
  // Sources in the next line.
  table->FinalizeAll();
  vrl::LoadGrafix(*table, Sources(m, base2.Path(), ""));
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(table->Images[13].TextureWidth, 512);
  EXPECT_EQ(table->Images[13].PatternWidth, 300);
  // The replacements are JPEG files alike, yet slots 13, 41 and 49 end in three different formats,
  // so the format follows the slot and not the file.
  EXPECT_EQ(table->Images[13].Format, 22);
  EXPECT_EQ(table->Images[41].Format, 21);
  EXPECT_EQ(table->Images[41].PatternHeight, 30);
  // The width of 2 is that of the pictures in MiniArchives.
  EXPECT_EQ(table->Images[12].PatternWidth, 2);  // from the archive
  EXPECT_EQ(table->ConsolePictureLoaded, 1);
  EXPECT_EQ(table->Images[49].Format, 23);
  EXPECT_EQ(table->LobbyPictureLoaded, 1);
  EXPECT_EQ(table->Images[56].Initialized, 1);
}

TEST(TextureTable, LowBitDepthAndFixedFormats) {
  MiniArchives m;
  vrltest::TempDir base;
  auto table = std::make_unique<vrl::TextureTable>();
  vrl::GrafixSources s = Sources(m, base.Path(), "");
  s.opaque_format = vrl::FMT_R5G6B5;
  s.alpha_format = vrl::FMT_A4R4G4B4;
  vrl::LoadGrafix(*table, s);
  EXPECT_EQ(table->Images[0].Format, 23);
  EXPECT_EQ(table->Images[1].Format, 26);
  // Equals neither the opaque format (23) nor the alpha format (26) chosen above, so this slot
  // keeps a format of its own whatever the sources ask for.
  EXPECT_EQ(table->Images[50].Format, 25);
  EXPECT_EQ(table->Images[19].Format, 23);
  EXPECT_EQ(table->Images[33].Format, 26);
}

TEST(TextureTable, MapPaletteIsCutIntoBricks) {
  MiniArchives m;
  vrltest::TempDir base;
  std::vector<uint32_t> px = TestPicture(64, 32);
  px[0] = 0xFF00FF00u;  // the map's transparent colour (green)
  // A 24-bit BMP has no alpha, so transparency in the result can only come from matching the
  // colour.
  std::vector<uint8_t> pal = vrl::EncodeBmp24(px, 64, 32);
  auto table = std::make_unique<vrl::TextureTable>();
  vrl::GrafixSources s = Sources(m, base.Path(), "");
  s.palette = &pal;
  s.palette_transparent = true;
  s.palette_transparent_colour = 0x00FF00;  // Windows colour value
  vrl::LoadGrafix(*table, s);
  const vrl::TAGFImage& p = table->Images[vrl::IMG_PALETTE];
  ASSERT_EQ(p.Initialized, 1);
  EXPECT_EQ(p.Format, 25);
  EXPECT_EQ(p.PatternWidth, 32);
  EXPECT_EQ(p.PatternHeight, 16);
  EXPECT_EQ(p.TextureWidth, 256);
  // 64 x 32 pixels cut into bricks of 32 x 16 give 2 x 2 = 4.
  EXPECT_EQ(p.PatternCount, 4);
  EXPECT_EQ(p.PatternTexel(0, 0, 0) >> 24, 0u);
  // The neighbouring pixel stays opaque, so the colour match does not clear the whole brick.
  EXPECT_EQ(p.PatternTexel(0, 1, 0) >> 24, 255u);
  // A damaged palette is reported and leaves the slot empty.
  std::vector<uint8_t> bad = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  s.palette = &bad;
  table->FinalizeAll();
  vrl::LoadGrafix(*table, s);
  EXPECT_EQ(table->Images[vrl::IMG_PALETTE].Initialized, 0);
  // Nothing cleared the list between the two loads, so a count of 1 also shows that the valid
  // palette was loaded without a message.
  EXPECT_EQ(g_reports.size(), 1u);
}

TEST(TextureTable, MissingArchiveRecordsLeaveSlotsEmpty) {
  vrltest::TempDir dir, base;
  vrl::VtdbWriter w;
  w.AddRecord("bg_menu", vrltest::MakeAgfx(4, 4, 0, 0, 1));
  WriteBytes(dir / "g.d", w.Build());
  // The second archive does not exist at all. Loading must still fill slot 0 from the first one
  // and leave the others empty.
  vrl::TVTDb a1 = vrltest::ReaderFor(dir / "g.d"), a2 = vrltest::ReaderFor(dir / "missing.d");
  vrl::GrafixSources s;
  s.archive1 = &a1;
  s.archive2 = &a2;
  s.base_dir = base.Path();
  auto table = std::make_unique<vrl::TextureTable>();
  vrl::LoadGrafix(*table, s);
  EXPECT_EQ(table->Images[0].Initialized, 1);
  EXPECT_EQ(table->Images[1].Initialized, 0);
  EXPECT_EQ(table->Images[60].Initialized, 0);
  EXPECT_EQ(table->Fonts[0].Loaded, 0);
}

}  // namespace
