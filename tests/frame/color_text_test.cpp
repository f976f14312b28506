#include "game/frame/color_text.h"

#include "tests/frame/screen_fixture.h"

using namespace vrl;

namespace {

class ColorText : public vrltest::ScreenTest {
 protected:
  // Four-pixel glyphs on a black soft surface.
  void StartSoft(int w = 64, int h = 16) {
    StartGraph(VideoBackend::Soft, w, h);
    MakeFont(0, 4, 4);
    auto& g = Frame().PowerGraph;
    g.Clear(0xFF000000);
    g.BeginScene();
  }
  // The colour of glyph cell i of a line drawn at (0, 0).
  static uint32_t Glyph(int i, int y = 0) { return Pixel(4 * i + 2, y + 2); }
};

TEST_F(ColorText, WidthCountsOnlyVisibleCharacters) {
  StartGraph(VideoBackend::Null, 640, 480);
  MakeFont(0, 6, 10);
  struct Case {
    const char* text;
    int width;
    int drawn;  // as DrawColorText draws it: a final caret counts
  } cases[] = {
      {"", 0, 0},
      {"^1^b", 0, 0},                       // only codes
      {"^1RED ^7score: ", 11 * 6, 11 * 6},  // eleven visible characters
      {"a^", 6, 12},                        // a final caret is not measured
      {"^^1x", 12, 12},                     // a caret shown, then x
      {"^^", 6, 6},                         // the second caret is shown
      {"^9a", 6, 6},                        // unknown code swallowed
      {"^", 0, 6},
      {"ab\x01", 12, 12},  // a character the font lacks advances 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorTextWidth(c.text, 0), c.width) << c.text;
    EXPECT_EQ(DrawnTextWidth(c.text, 0), c.drawn) << c.text;
    EXPECT_EQ(DrawnTextWidth(c.text, 0), Textures().Fonts[0].TextWidth(StripColorCodes(c.text))) << c.text;
  }
  EXPECT_EQ(ColorTextWidth("abc", 7), 0);
  EXPECT_EQ(ColorTextWidth("abc", -1), 0);
  EXPECT_EQ(ColorTextWidth("abc", 1), 0);  // a font that was not loaded
}

TEST_F(ColorText, StripKeepsWhatDrawColorTextDraws) {
  struct Case {
    const char* text;
    const char* plain;
  } cases[] = {
      {"", ""},        {"^1RED ^7score: ", "RED score: "},
      {"a^", "a^"},    {"^", "^"},
      {"^^", "^"},     {"^^1x", "^x"},
      {"^9a", "a"},    {"^ba^nb", "ab"},
      {"x^^^", "x^^"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripColorCodes(c.text), c.plain) << c.text;
}

TEST_F(ColorText, CodesColourTheCharactersThatFollow) {
  StartSoft();
  DrawColorText("^1RED ^7x", 0, 0, 0);
  EXPECT_EQ(Glyph(0), 0xFF0000u);
  EXPECT_EQ(Glyph(2), 0xFF0000u);
  EXPECT_EQ(Glyph(4), 0xFFFFFFu);
  EXPECT_EQ(Glyph(5), 0u);  // nothing beyond the text

  DrawColorText("^^1x", 0, 6, 0);  // a caret, then x in red
  EXPECT_EQ(Glyph(0, 6), 0xFFFFFFu);
  EXPECT_EQ(Glyph(1, 6), 0xFF0000u);

  DrawColorText("^4a^9b^#c", 0, 12, 0);
  EXPECT_EQ(Glyph(0, 12), 0x2525FFu);
  EXPECT_EQ(Glyph(1, 12), 0x2525FFu);  // ^9 keeps the colour in force
  EXPECT_EQ(Glyph(2, 12), 0x079DEBu);
}

TEST_F(ColorText, FixedColoursAndTable) {
  EXPECT_EQ(CodeColour('0'), 0x000000);
  EXPECT_EQ(CodeColour('%'), 0x00CEA0);  // 160, 206, 0 red-low
  EXPECT_EQ(CodeColour('&'), 0x0073CB);
  EXPECT_EQ(CodeColour('!'), 0xAAAAAA);
  EXPECT_EQ(CodeColour('3'), 0x00FFFF);
  EXPECT_EQ(CodeColour('b'), -1);
  EXPECT_EQ(CodeColour('9'), -1);
}

TEST_F(ColorText, FinalCaretIsDrawnByDrawColorTextOnly) {
  StartSoft();
  DrawColorText("a^", 0, 0, 0);
  EXPECT_EQ(Glyph(1), 0xFFFFFFu);
  DrawColorTextLimited("a^", 0, 6, 0, 100);
  EXPECT_EQ(Glyph(0, 6), 0xFFFFFFu);
  EXPECT_EQ(Glyph(1, 6), 0u);
}

TEST_F(ColorText, BlinkTakesTheGlowValueAsAlpha) {
  StartSoft();
  Frame().GlowValue = 150;
  DrawColorText("^ba^nb", 0, 0, 0);
  EXPECT_NEAR(static_cast<int>(Glyph(0) & 0xFF), 150, 2);
  EXPECT_EQ(Glyph(1), 0xFFFFFFu);
}

TEST_F(ColorText, LimitedDrawingKnowsFewerCodesAndStopsAtTheWidth) {
  StartSoft();
  DrawColorText("^0a", 0, 0, 0);
  EXPECT_EQ(Glyph(0), 0u);  // black
  DrawColorTextLimited("^0a^%b^1c", 0, 6, 0, 100);
  EXPECT_EQ(Glyph(0, 6), 0xFFFFFFu);
  EXPECT_EQ(Glyph(1, 6), 0xFFFFFFu);
  EXPECT_EQ(Glyph(2, 6), 0xFF0000u);

  DrawColorTextLimited("xyz", 0, 12, 0, 0);  // exactly the first character
  EXPECT_EQ(Glyph(0, 12), 0xFFFFFFu);
  EXPECT_EQ(Glyph(1, 12), 0u);
  DrawColorTextLimited("^1xyz", 20, 12, 0, 4);  // stops once wider than 4
  EXPECT_EQ(Pixel(22, 14), 0xFF0000u);
  EXPECT_EQ(Pixel(26, 14), 0xFF0000u);
  EXPECT_EQ(Pixel(30, 14), 0u);
}

TEST_F(ColorText, AntialiasIsSwitchedOnlyByDrawColorText) {
  StartGraph(VideoBackend::Null, 64, 16);
  MakeFont(0, 4, 4);
  auto& g = Frame().PowerGraph;
  g.Antialias = false;
  DrawColorText("ab", 0, 0, 0);
  EXPECT_FALSE(g.Antialias);
  EXPECT_EQ(Quads(), 2u);
  g.ResetCounts();
  DrawColorText("^1ab", 0, 0, 7);  // no such font: nothing drawn
  DrawColorTextLimited("ab", 0, 0, 9, 50);
  EXPECT_EQ(Quads(), 0u);
}

TEST_F(ColorText, CentredText) {
  StartSoft(64, 8);
  DrawCenteredText("^2ab", 0, 0);  // x = 32 - 8 / 2
  EXPECT_EQ(Pixel(27, 2), 0u);
  EXPECT_EQ(Pixel(29, 2), 0x00FF00u);
  EXPECT_EQ(Pixel(34, 2), 0x00FF00u);
  EXPECT_EQ(Pixel(37, 2), 0u);
}

TEST_F(ColorText, NumberDigitPositions) {
  struct Case {
    int i, n, width, left;
  } cases[] = {
      {1, 1, 16, 0}, {1, 2, 16, -8}, {2, 2, 16, 8}, {1, 3, 8, -8},
      {2, 3, 8, 0},  {3, 3, 8, 8},   {1, 1, 15, 1},  // half of 15 rounds to 8 (halves to even), 15 div 2 is 7
      {1, 1, 13, 0},                                 // half of 13 rounds to 6 (6.5 to even), 13 div 2 is 6
  };
  for (const auto& c : cases) EXPECT_EQ(NumberDigitLeft(c.i, c.n, c.width), c.left) << c.i << "/" << c.n;
}

TEST_F(ColorText, NumberQuadCounts) {
  StartGraph(VideoBackend::Null, 64, 16);
  MakeSlot(IMG_NUMBERS, 8, 8, 10, 10, [](int) { return 0xFFFFFFFFu; });
  struct Case {
    int value;
    int shadow;
    uint64_t quads;
  } cases[] = {{5, 1, 2}, {42, 1, 4}, {1234, 1, 6}, {999, 0, 3}, {-1, 1, 0}, {42, 0, 2}};
  for (const auto& c : cases) {
    Vars().ch_hudshadow = static_cast<uint8_t>(c.shadow);
    Frame().PowerGraph.ResetCounts();
    DrawNumber(c.value, 0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(Quads(), c.quads) << c.value;
  }
}

TEST_F(ColorText, NumberDigitsAndShadow) {
  StartGraph(VideoBackend::Soft, 64, 16);
  // Digit d is a block whose blue channel is 20 d.
  MakeSlot(IMG_NUMBERS, 8, 8, 10, 10, [](int d) { return 0xFF000000u | static_cast<uint32_t>(20 * d); });
  auto& g = Frame().PowerGraph;
  g.Clear(0xFF000000);
  g.BeginScene();
  Vars().ch_hudshadow = 0;
  DrawNumber(1234, 20, 0, 8, 8, 0xFFFFFFFF);  // 1, 2, 3 centred on x + 4
  EXPECT_EQ(Pixel(15, 4), 20u);
  EXPECT_EQ(Pixel(23, 4), 40u);
  EXPECT_EQ(Pixel(31, 4), 60u);
  EXPECT_EQ(Pixel(39, 4), 0u);

  // The shadow alone (the digit itself fully transparent) over white.
  g.Clear(0xFFFFFFFF);
  Vars().ch_hudshadow = 1;
  Vars().ch_hudalpha = 200;  // shadow alpha 100
  DrawNumber(5, 0, 0, 8, 8, 0x00FFFFFF);
  EXPECT_NEAR(static_cast<int>(Pixel(5, 6) >> 16), 255 - 100, 2);
  EXPECT_EQ(Pixel(1, 1), 0xFFFFFFu);
}

}  // namespace
