// Drawing and input helpers that every menu page shares: pictures of the
// texture table and texts in menu coordinates, the keys and buttons held in
// this frame as the key router recorded them, the pointer test of a hit
// box, and the two sounds.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/key_codes.h"
#include "game/menu/menu_state.h"
#include "game/platform/dx_input.h"

namespace vrl {

// Blend effects of the renderer as the menu names them.
constexpr uint32_t kFxOpaque = 0, kFxAdd = 1, kFxAlpha = 2;
constexpr uint32_t kFxText = 0x102;     // vertex colour times texture, alpha blended
constexpr uint32_t kFxAddText = 0x103;  // the same product added to the screen

// Font indices of the colour-code text routines.
constexpr int kFont1 = 0, kFont2b = 1, kFont2s = 2, kFont2ss = 3, kFont4 = 4, kFont2 = 5, kFont3 = 6;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The key router's front-end menu handler records the frame's input for
// the pages: the poll of the devices and whether the left button came up.
// Each menu frame starts from nothing recorded.
MenuFrameInput PolledMenuInput(const TDXInput& in, bool clicked);
void RecordMenuInput(const MenuFrameInput& input);
void RecordMenuInput(const TDXInput& in, bool clicked);
void ClearMenuInput();

// Whether an input code (common/key_codes.h: keys, mouse buttons and the
// wheel) is down in the input recorded for this frame.
bool MenuInputDown(uint8_t code);
// The mouse moved, and the left button came up, in the recorded input.
bool MenuPointerMoved();
bool MenuClicked();
// The pointer inside x1..x2, y1..y2 (menu coordinates, both bounds in).
bool PointerIn(int x1, int y1, int x2, int y2);
// A press: the left button down while the input delay is 0.
bool MenuPress();

// The move sound and the action sound, unpositioned.
void MenuMoveSound();
void MenuActionSound();

// Up or Down in this frame's poll moves the selected row of a page of
// `rows` rows, wrapping round, with the move sound and 5 frames of input
// delay; true when it moved.
bool StepMenuRow(int rows);

// A selected row's bar from (x1, y1) to (x2, y2) in the tint's colour: its
// left corners at the row glow's alpha, its right corners at the mirrored
// one.
void DrawRowGlowBar(int x1, int y1, int x2, int y2, uint32_t tint);

// Texts in menu coordinates; the width of a text in a font.
void MenuText(std::string_view text, int x, int y, int font, uint32_t colour = kWhite);
int MenuTextWidth(std::string_view text, int font);
// Centred horizontally in the 640-wide menu area.
void MenuTextCentred(std::string_view text, int y, int font, uint32_t colour = kWhite);

// A main-menu picture (texture slot, pattern) turned a quarter turn and
// scaled 350/256, centred at (x, y).
void DrawMenuTitle(int slot, int pattern, int x, int y, uint32_t effect, uint32_t colour = kWhite);

}  // namespace vrl
