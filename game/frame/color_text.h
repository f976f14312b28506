// Colour-coded text: "^" and one code character change the colour or the
// blinking of the text that follows and are never drawn. Every text the game
// shows on its render surface is measured and drawn here; the large HUD
// digits come from the digit picture. Plain output cleans texts with
// StripColorCodes (game/world/ports/console_print.h), which follows the same
// caret rules as DrawColorText.
//
// Colour words are $AABBGGRR (red in the low byte), as the renderer takes
// them. Font indices 0..6 select the main window's seven fonts:
// 0 verdana10, 1 verdana8b, 2 verdana7, 3 verdana7ss, 4 vag12, 5 verdana8,
// 6 vag14; any other index measures and draws nothing.
#pragma once
#include <cstdint>
#include <string_view>

#include "game/world/ports/console_print.h"

namespace vrl {

// The fonts and opaque colours the overlays' plain texts are drawn in.
inline constexpr int kFontBold = 1;   // verdana8b
inline constexpr int kFontLarge = 6;  // vag14
inline constexpr uint32_t kTextWhite = 0xFFFFFFFFu, kTextRed = 0xFF0000FFu, kTextGreen = 0xFF00FF00u,
                          kTextCyan = 0xFFFFFF00u, kTextYellow = 0xFF00FFFFu;

// The colours of "^1".."^7" ($BBGGRR), and black as colour 8 of the
// rail and crosshair colour settings.
extern const uint32_t TextColorTable[8];

// The colour ($BBGGRR) a code character selects in DrawColorText, or -1
// when it selects none (blink codes, unknown codes).
int64_t CodeColour(char code);

// Width in pixels of the text as DrawColorText draws it, codes excluded; a
// final caret is not counted.
uint16_t ColorTextWidth(std::string_view text, int font);
// Width of the text as DrawColorText draws it (a final caret counted).
uint16_t DrawnTextWidth(std::string_view text, int font);
// Draws the text with its top-left corner at (x, y), antialiased.
void DrawColorText(std::string_view text, int x, int y, int font);
// Like DrawColorText, but stops once the part drawn is wider than
// max_width; knows only the codes #, 1..7, b and n and leaves the
// renderer's antialias setting alone.
void DrawColorTextLimited(std::string_view text, int x, int y, int font, uint16_t max_width);
// Draws the text as it is (carets shown, no codes) in one colour word,
// antialiased; gives the pen advance in pixels.
int DrawPlainText(std::string_view text, int x, int y, int font, uint32_t colour);
// Centred horizontally on the render surface at height y.
void DrawCenteredText(std::string_view text, int y, int font);
// One to three digits of the "numbers" picture centred on
// x + digit_width / 2 (a value of 1000 or more shows its first three
// digits); nothing for a negative value. Colour is $AABBGGRR.
void DrawNumber(int32_t value, int x, int y, int digit_width, int digit_height, uint32_t colour);

// Left edge of digit i (1..n) of an n-digit number, relative to x.
int NumberDigitLeft(int i, int n, int digit_width);

}  // namespace vrl
