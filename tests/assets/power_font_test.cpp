/*
 * Checks loading, measuring, laying out and aligning text with a TPowerFont, and refusing damaged
 * font files. The fixture writes one 96-glyph font to a temporary folder and loads it into font_,
 * which its tests then measure against widths worked out from the same formula. Layout is observed
 * through a callback that collects the placed glyphs. The last two tests build broken archives
 * record by record and compare the reason text, so the wording of those messages is part of what
 * is pinned here.
 */
#include "game/assets/power_font.h"

#include <gtest/gtest.h>

#include "tests/assets/asset_fixtures.h"
#include "tests/common/test_dir.h"

namespace {

using vrltest::MakeFontArchive;
using vrltest::WriteBytes;

// Glyphs for codes 32..127: widths 1..8 repeating, heights 10 except 'g' 12.
std::vector<std::pair<int, int>> Sizes() {
  std::vector<std::pair<int, int>> s;
  // Index 0 is code 32, so the entry for a code is at code - 32. 'A' would get 1 + 65 % 8 = 2 but
  // is set to 7, an odd width that makes rounding show under scaling.
  for (int c = 32; c < 128; ++c) s.push_back({c == 'A' ? 7 : 1 + c % 8, c == 'g' ? 12 : 10});
  return s;
}

class PowerFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the framework skip the test body, so the tests can rely on a
    // loaded font.
    ASSERT_TRUE(WriteBytes(dir_ / "f.fnt", MakeFontArchive(32, Sizes())));
    ASSERT_TRUE(font_.LoadFromFile(dir_ / "f.fnt", vrl::FMT_A8R8G8B8));
  }
  // Repeats the width formula of Sizes, giving 2 for 'a' and 3 for 'b'. It does not know the
  // special width of 'A', so don't use it for that letter.
  int W(char c) { return 1 + c % 8; }
  vrltest::TempDir dir_;
  vrl::TPowerFont font_;
};

TEST_F(PowerFontTest, LoadsGlyphsAndSizes) {
  EXPECT_EQ(font_.Loaded, 1);
  EXPECT_EQ(font_.FirstChar, 32);
  EXPECT_EQ(font_.GlyphCount, 96);
  EXPECT_EQ(font_.PatternWidth, 8);
  EXPECT_EQ(font_.PatternHeight, 10);
  EXPECT_EQ(font_.Image.PatternCount, 96);
  // A loaded font refuses a second load.
  EXPECT_FALSE(font_.LoadFromFile(dir_ / "f.fnt", vrl::FMT_A8R8G8B8));
  // The first call releases the font and returns 1, the second finds nothing to release and
  // returns 0. Measuring afterwards must give 0 and not the old widths.
  EXPECT_EQ(font_.Finalize(), 1);
  EXPECT_EQ(font_.Finalize(), 0);
  EXPECT_EQ(font_.TextWidth("abc"), 0);
}

TEST_F(PowerFontTest, Measurement) {
  EXPECT_EQ(font_.TextWidth("ab"), W('a') + W('b'));
  EXPECT_EQ(font_.TextHeight("ab"), 10);
  // The height of a text is that of its tallest glyph. It comes from the size table, since 12 is
  // more than the PatternHeight of 10.
  EXPECT_EQ(font_.TextHeight("abg"), 12);
  // Characters outside the glyph range neither draw nor move the pen.
  EXPECT_EQ(font_.TextWidth("\x01\x02"), 0);
  // Code 0xC8 lies above the last glyph, 127. The literal is split because 'b' is a hexadecimal
  // digit and would otherwise be read as part of the escape.
  EXPECT_EQ(font_.TextWidth("a\xC8"
                            "b"),
            W('a') + W('b'));
  EXPECT_EQ(font_.TextWidth(""), 0);
  // Scale 384: width 7 advances by 10 (10.5 toward zero), each term apart.
  font_.Scale = 384;
  EXPECT_EQ(font_.TextWidth("A"), 10);
  // Scaling the sum instead would give 14 * 384 / 256 = 21, so this tells the two ways of rounding
  // apart.
  EXPECT_EQ(font_.TextWidth("AA"), 20);
  EXPECT_EQ(font_.TextHeight("g"), 18);
}

TEST_F(PowerFontTest, LayoutAndColourEscapes) {
  std::vector<vrl::PlacedGlyph> g;
  auto put = [&](const vrl::PlacedGlyph& p) { g.push_back(p); };
  // The result is false for an empty text but true for one whose characters have no glyph, so true
  // does not mean that something was drawn.
  EXPECT_FALSE(font_.LayoutText("", 0, 0, 0xFFFFFFFF, put));
  EXPECT_TRUE(font_.LayoutText("\x01\x02", 0, 0, 0xFFFFFFFF, put));
  EXPECT_TRUE(g.empty());
  ASSERT_TRUE(font_.LayoutText("ab", 10, 20, 0xFF112233, put));
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].pattern, 'a' - 32);
  EXPECT_EQ(g[1].x, 10 + W('a'));
  EXPECT_EQ(g[1].y, 20);
  struct Case {
    std::string text;
    std::string drawn;
    std::vector<uint32_t> colours;
  };
  // The alpha of 0x80 differs from that of an opaque colour, which shows that an escape replaces
  // red, green and blue and keeps the alpha passed in.
  const uint32_t base = 0x80FFFFFF;
  const Case cases[] = {
      {"#$FF0000AB", "AB", {0x80FF0000, 0x80FF0000}},
      // The character right after an escape is never tested for one.
      {"#$FF0000#$00FF00X", "#$00FF00X", std::vector<uint32_t>(9, 0x80FF0000)},
      {"x#$12", "x#$12", std::vector<uint32_t>(5, base)},      // too short: drawn as text
      {"#$12345", "#$12345", std::vector<uint32_t>(7, base)},  // six characters after #
      {"#$GG0000A", "A", {base}},                              // not hexadecimal: given colour
      {"#$0000FF", "", {}},                                    // escape at the very end
  };
  for (const Case& c : cases) {
    g.clear();
    font_.LayoutColorText(c.text, 0, 0, base, put);
    std::string drawn;
    std::vector<uint32_t> cols;
    // Turns pattern numbers back into characters by adding the first code, 32, so the drawn text
    // can be compared as a string.
    for (const auto& p : g) drawn += static_cast<char>(p.pattern + 32), cols.push_back(p.colour);
    EXPECT_EQ(drawn, c.drawn) << c.text;
    EXPECT_EQ(cols, c.colours) << c.text;
  }
}

TEST_F(PowerFontTest, Alignment) {
  vrl::ClipRect clip{100, 50, 300, 150};
  int x = 7, y = 9;
  font_.AlignPosition("ab", x, y, 0, 0, clip);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
  // The expected values fit clip edge + 2 - offset on both axes: 100 + 2 - 10 = 92 and 50 + 2 - 20
  // = 32.
  font_.AlignPosition("ab", x, y, 1, 1, clip, 10, 20);
  EXPECT_EQ(x, 92);
  EXPECT_EQ(y, 32);
  const int tw = W('a') + W('b');
  font_.AlignPosition("ab", x, y, 2, 2, clip);
  EXPECT_EQ(x, 300 - tw - 4);
  EXPECT_EQ(y, 150 - 10 - 4);
  font_.AlignPosition("ab", x, y, 3, 3, clip);
  // Centres between the clip edges: (100 + 300 - 5) / 2 = 197 across and (50 + 150 - 10) / 2 = 95
  // down.
  EXPECT_EQ(x, (400 - tw) / 2);
  EXPECT_EQ(y, (200 - 10) / 2);
}

// A font with its glyph picture only described measures and lays out text
// as the loaded one does; its glyphs' texels come when asked for.
TEST_F(PowerFontTest, DescribedFontsMeasureAlike) {
  vrl::TPowerFont described;
  ASSERT_TRUE(described.DescribeFromFile(dir_ / "f.fnt", vrl::FMT_A8R8G8B8));
  EXPECT_EQ(described.Loaded, 1);
  EXPECT_EQ(described.FirstChar, font_.FirstChar);
  EXPECT_EQ(described.GlyphCount, font_.GlyphCount);
  EXPECT_EQ(described.PatternWidth, font_.PatternWidth);
  EXPECT_EQ(described.PatternHeight, font_.PatternHeight);
  EXPECT_EQ(described.Widths, font_.Widths);
  EXPECT_EQ(described.Heights, font_.Heights);
  // The text takes in both special glyphs, the wide 'A' and the tall 'g': 7 + 8 + 8 + 1 + 2 = 26
  // wide and 12 high.
  EXPECT_EQ(described.TextWidth("Agg q"), font_.TextWidth("Agg q"));
  EXPECT_EQ(described.TextHeight("Agg q"), font_.TextHeight("Agg q"));
  EXPECT_EQ(described.Image.PatternCount, font_.Image.PatternCount);
  EXPECT_EQ(described.Image.TexelsPending, 1);
  EXPECT_TRUE(described.Image.Textures.empty());
  ASSERT_EQ(described.Image.LoadPendingTexels(), 0);
  EXPECT_TRUE(described.Image.Textures == font_.Image.Textures);
  // A described font counts as loaded, so it refuses a second description just as font_ refuses a
  // second load.
  EXPECT_FALSE(described.DescribeFromFile(dir_ / "f.fnt", vrl::FMT_A8R8G8B8));
}

// A description refuses the fonts a load refuses, for the same reason.
TEST(PowerFont, DescriptionsRefuseWhatLoadsRefuse) {
  vrltest::TempDir dir;
  std::vector<std::vector<uint8_t>> files;
  {
    vrl::VtdbWriter w(vrl::kVtdbSignature);
    w.AddRecord("font", vrltest::MakeAgfx(8, 8, 8, 8, 1));
    files.push_back(w.Build());
  }
  {
    vrl::VtdbWriter w(vrl::kAfnxSignature);
    w.AddRecord("other", vrltest::MakeAgfx(8, 8, 8, 8, 1));
    files.push_back(w.Build());
  }
  {
    vrl::VtdbWriter w(vrl::kAfnxSignature);
    w.AddRecord("font", {'A', 'G', 'F', 'X', 1, 2});
    files.push_back(w.Build());
  }
  {
    vrl::VtdbWriter w(vrl::kAfnxSignature);
    w.AddRecord("font", vrltest::MakeAgfx(8, 8, 8, 8, 1));
    files.push_back(w.Build());
  }
  files.push_back({});
  for (size_t i = 0; i < files.size(); ++i) {
    ASSERT_TRUE(WriteBytes(dir / "bad.fnt", files[i]));
    vrl::TPowerFont loaded, described;
    std::string load_reason, describe_reason;
    EXPECT_FALSE(loaded.LoadFromFile(dir / "bad.fnt", vrl::FMT_A8R8G8B8, &load_reason)) << i;
    EXPECT_FALSE(described.DescribeFromFile(dir / "bad.fnt", vrl::FMT_A8R8G8B8, &describe_reason)) << i;
    // Without this check two empty reasons would compare equal below and hide a refusal that
    // explains nothing.
    EXPECT_FALSE(describe_reason.empty()) << i;
    EXPECT_EQ(describe_reason, load_reason) << i;
    EXPECT_EQ(described.Loaded, 0) << i;
  }
}

TEST(PowerFont, DamagedFontsAreRefused) {
  vrltest::TempDir dir;
  // Each refusal says why.
  auto refused = [&](const std::vector<uint8_t>& bytes, const char* what, const std::string& why) {
    // A fatal failure leaves just this lambda, and the calling test goes on with its next case.
    ASSERT_TRUE(WriteBytes(dir / "bad.fnt", bytes));
    vrl::TPowerFont f;
    std::string reason;
    EXPECT_FALSE(f.LoadFromFile(dir / "bad.fnt", vrl::FMT_A8R8G8B8, &reason)) << what;
    EXPECT_EQ(reason, why) << what;
    EXPECT_EQ(f.Loaded, 0) << what;
    EXPECT_EQ(f.TextWidth("abc"), 0) << what;
  };
  // Graphics signature instead of "AFNX".
  {
    vrl::VtdbWriter w(vrl::kVtdbSignature);
    w.AddRecord("font", vrltest::MakeAgfx(8, 8, 8, 8, 1));
    // The words in brackets are the archive reader's own error text, put after the font's
    // description of what failed.
    refused(w.Build(), "signature", "not a font file (Invalid signature)");
  }
  // No glyph picture, a damaged one, no size data.
  {
    vrl::VtdbWriter w(vrl::kAfnxSignature);
    w.AddRecord("other", vrltest::MakeAgfx(8, 8, 8, 8, 1));
    refused(w.Build(), "no font", "glyph picture unreadable (Record not found)");
  }
  {
    vrl::VtdbWriter w(vrl::kAfnxSignature);
    w.AddRecord("font", {'A', 'G', 'F', 'X', 1, 2});
    refused(w.Build(), "damaged font", "glyph picture damaged");
  }
  {
    vrl::VtdbWriter w(vrl::kAfnxSignature);
    w.AddRecord("font", vrltest::MakeAgfx(8, 8, 8, 8, 1));
    refused(w.Build(), "no sizedata", "glyph sizes unreadable (Record not found)");
  }
  // Counts that do not fit the record or a byte-coded text.
  for (int32_t count : {5, -1, 100000}) {
    vrl::VtdbWriter w(vrl::kAfnxSignature);
    w.AddRecord("font", vrltest::MakeAgfx(8, 8, 8, 8, 1));
    vrl::ByteWriter s;
    // The record is 20 bytes long with 8 of them for the pair, while a count of 5 would need 40
    // bytes of pairs.
    s.I32(count), s.I32(32), s.I32(0), s.I32(4), s.I32(8);  // one pair only
    w.AddRecord("sizedata", s.Data());
    refused(w.Build(), "count", "glyph sizes damaged");
  }
  // A file cut short.
  {
    vrl::VtdbWriter w(vrl::kAfnxSignature);
    w.AddRecord("font", vrltest::MakeAgfx(8, 8, 8, 8, 1));
    std::vector<uint8_t> cut = w.Build();
    // The record table sits at the end of an archive, so halving the file loses it and the refusal
    // comes before the glyph picture is looked at.
    cut.resize(cut.size() / 2);
    refused(cut, "cut short", "not a font file (Read error)");
  }
  refused({}, "empty file", "not a font file (Read error)");
  vrl::TPowerFont missing;
  EXPECT_FALSE(missing.LoadFromFile(dir / "none.fnt", vrl::FMT_A8R8G8B8));
}

}  // namespace
