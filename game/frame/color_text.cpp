#include "game/frame/color_text.h"

#include <algorithm>
#include <charconv>

#include "common/game_math.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/world/state/game_vars.h"

namespace vrl {

const uint32_t TextColorTable[8] = {
    0x0000FF,  // ^1 red
    0x00FF00,  // ^2 green
    0x00FFFF,  // ^3 yellow
    0xFF2525,  // ^4 blue (37, 37, 255)
    0xFFFF00,  // ^5 cyan
    0xFF00FF,  // ^6 magenta
    0xFFFFFF,  // ^7 white
    0x000000,  // 8 black: rail and crosshair colour 8 (no code selects it)
};

int64_t CodeColour(char code) {
  switch (code) {
    case '0':
      return 0x000000;
    case '#':
      return 0xEB9D07;  // 7, 157, 235
    case '%':
      return 0x00CEA0;  // 160, 206, 0
    case '&':
      return 0x0073CB;  // 203, 115, 0
    case '!':
      return 0xAAAAAA;  // 170, 170, 170
    default:
      if (code >= '1' && code <= '7') return TextColorTable[code - '1'];
      return -1;
  }
}

namespace {

// The longest text the routines look at (their position counter is 16 bits).
constexpr size_t kMaxScan = 65535;

enum : unsigned {
  kFinalCaretIsCode = 1,  // a caret as the last character starts a code (width, limited drawing)
  kLimitedCodes = 2,      // only #, 1..7, b and n change anything
};

// The one scanner of the text routines: visits the characters to show in
// order with the colour word ($AABBGGRR) in force, until `put` answers false.
template <typename Put>
void ScanColorText(std::string_view text, unsigned flags, Put&& put) {
  const size_t n = std::min(text.size(), kMaxScan);
  uint32_t colour = 0xFFFFFF;
  uint32_t alpha = 255;
  bool blink = false, after_caret = false;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (after_caret && c != '^') {
      after_caret = false;
      const bool limited_ok = c == '#' || (c >= '1' && c <= '7');
      const int64_t code = CodeColour(c);
      if (code >= 0 && (!(flags & kLimitedCodes) || limited_ok)) colour = static_cast<uint32_t>(code);
      if (c == 'b') blink = true;
      if (c == 'n') blink = false;
      alpha = blink ? (Frame().GlowValue & 0xFFu) : 255u;
      continue;
    }
    if (!after_caret && c == '^' && ((flags & kFinalCaretIsCode) || i + 1 < n)) {
      after_caret = true;
      continue;
    }
    if (!put(static_cast<unsigned char>(c), (alpha << 24) | colour)) return;
  }
}

const TPowerFont* FontAt(int font) {
  if (font < 0 || font >= kFontCount) return nullptr;
  const TPowerFont& f = Textures().Fonts[static_cast<size_t>(font)];
  return f.Loaded ? &f : nullptr;
}

// Advance of one character in the font; -1 when the font lacks it.
int GlyphOf(const TPowerFont& f, unsigned char c, int& advance) {
  const int64_t i = static_cast<int64_t>(c) - f.FirstChar;
  if (i < 0 || i >= f.GlyphCount || i >= static_cast<int64_t>(f.Widths.size())) {
    advance = 0;
    return -1;
  }
  advance = static_cast<int>(static_cast<int64_t>(f.Widths[static_cast<size_t>(i)]) * f.Scale / 256);
  return static_cast<int>(i);
}

// Draws one character at the pen position; gives the pen advance.
int PutGlyph(const TPowerFont& f, const PowerImage& img, unsigned char c, int x, int y, uint32_t word) {
  int advance = 0;
  const int glyph = GlyphOf(f, c, advance);
  if (glyph >= 0) Frame().PowerGraph.DrawColoredScaled(img, x, y, f.Scale, word, glyph, 0x102);
  return advance;
}

// Draws the text's visible characters from (x, y); stops once the drawn part
// is wider than max_width (when max_width >= 0).
void DrawScanned(std::string_view text, int x, int y, int font, unsigned flags, int32_t max_width) {
  const TPowerFont* f = FontAt(font);
  const PowerImage* img = f ? &FontImg(font) : nullptr;
  int pen = x;
  ScanColorText(text, flags, [&](unsigned char c, uint32_t word) {
    if (f == nullptr) return true;  // codes are still consumed
    pen += PutGlyph(*f, *img, c, pen, y, word);
    return max_width < 0 || pen - x <= max_width;
  });
}

}  // namespace

namespace {

uint16_t ScannedWidth(std::string_view text, int font, unsigned flags) {
  const TPowerFont* f = FontAt(font);
  int64_t w = 0;
  ScanColorText(text, flags, [&](unsigned char c, uint32_t) {
    int advance = 0;
    if (f) GlyphOf(*f, c, advance);
    w += advance;
    return true;
  });
  return static_cast<uint16_t>(w);
}

}  // namespace

uint16_t ColorTextWidth(std::string_view text, int font) { return ScannedWidth(text, font, kFinalCaretIsCode); }
uint16_t DrawnTextWidth(std::string_view text, int font) { return ScannedWidth(text, font, 0); }

void DrawColorText(std::string_view text, int x, int y, int font) {
  auto& g = Frame().PowerGraph;
  const bool was = g.Antialias;
  g.Antialias = true;
  DrawScanned(text, x, y, font, 0, -1);
  g.Antialias = was;
}

void DrawColorTextLimited(std::string_view text, int x, int y, int font, uint16_t max_width) {
  DrawScanned(text, x, y, font, kFinalCaretIsCode | kLimitedCodes, max_width);
}

int DrawPlainText(std::string_view text, int x, int y, int font, uint32_t colour) {
  const TPowerFont* f = FontAt(font);
  if (f == nullptr) return 0;
  auto& g = Frame().PowerGraph;
  const bool was = g.Antialias;
  g.Antialias = true;
  const PowerImage& img = FontImg(font);
  int pen = x;
  for (size_t i = 0; i < std::min(text.size(), kMaxScan); ++i)
    pen += PutGlyph(*f, img, static_cast<unsigned char>(text[i]), pen, y, colour);
  g.Antialias = was;
  return pen - x;
}

void DrawCenteredText(std::string_view text, int y, int font) {
  const int x = Frame().PowerGraph.Width / 2 - ColorTextWidth(text, font) / 2;
  DrawColorText(text, x, y, font);
}

int NumberDigitLeft(int i, int n, int digit_width) {
  const int half = Round32(digit_width / 2.0);
  return (2 * i - 1) * half - (n * digit_width) / 2;
}

void DrawNumber(int32_t value, int x, int y, int digit_width, int digit_height, uint32_t colour) {
  if (value < 0) return;
  char digits[16];
  std::to_chars(digits, digits + sizeof digits, value);  // value >= 0: the digits alone
  const int n = value < 10 ? 1 : value < 100 ? 2 : 3;
  const PowerImage& img = Img(IMG_NUMBERS);
  auto& g = Frame().PowerGraph;
  const uint32_t shadow = ((Vars().ch_hudalpha / 2) & 0xFFu) << 24;
  for (int i = 1; i <= n; ++i) {
    const int d = digits[i - 1] - '0';
    const int left = NumberDigitLeft(i, n, digit_width);
    if (Vars().ch_hudshadow)
      g.DrawStretchedColored(img, x + 2 + left, y + 3, digit_width, digit_height, d, shadow, 0x102);
    g.DrawStretchedColored(img, x + left, y, digit_width, digit_height, d, colour, 0x102);
  }
}

}  // namespace vrl
