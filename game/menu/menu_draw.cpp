/*
 * Answers a page's questions about one frame's input (key down, press, click, pointer in a box)
 * and wraps the drawing calls with the menu's fonts and 640-wide layout. Input goes one way: a
 * poll becomes a MenuFrameInput, recording stores it in Menu(), and the key and button tests read
 * that copy. Recording therefore has to come before the page runs.
 */
#include "game/menu/menu_draw.h"

#include <algorithm>

#include "game/frame/color_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/menu/menu_state.h"
#include "game/protocol/sounds.h"
#include "game/world/ports/world_services.h"

namespace vrl {

MenuFrameInput PolledMenuInput(const TDXInput& in, bool clicked) {
  MenuFrameInput rec;
  // The poll holds the mouse buttons under their input codes and the wheel
  // step of this poll under 253 and 254.
  rec.held = in.Keys();
  rec.moved = in.MouseDX() != 0 || in.MouseDY() != 0 ? 1 : 0;
  rec.clicked = clicked ? 1 : 0;
  return rec;
}

void RecordMenuInput(const MenuFrameInput& input) { Menu().Input = input; }

void RecordMenuInput(const TDXInput& in, bool clicked) { RecordMenuInput(PolledMenuInput(in, clicked)); }

void ClearMenuInput() { Menu().Input = MenuFrameInput{}; }

bool MenuInputDown(uint8_t code) { return Menu().Input.held[code] != 0; }

bool MenuPointerMoved() { return Menu().Input.moved != 0; }

bool MenuClicked() { return Menu().Input.clicked != 0; }

bool PointerIn(int x1, int y1, int x2, int y2) {
  const auto& m = Menu();
  return m.PointerX >= x1 && m.PointerX <= x2 && m.PointerY >= y1 && m.PointerY <= y2;
}

// Stays true in each frame while the button is held, so an action meant to run once per press has
// to set MenuInputDelay.
bool MenuPress() { return Menu().MenuInputDelay == 0 && MenuInputDown(kKeyMouse1); }

void MenuMoveSound() { PlaySoundAt(SND_MENU2, 0, 0); }
void MenuActionSound() { PlaySoundAt(SND_MENU3, 0, 0); }

bool StepMenuRow(int rows) {
  if (!MenuInputDown(kKeyUp) && !MenuInputDown(kKeyDown)) return false;
  auto& m = Menu();
  // Adding rows - 1 steps back without going negative: row 0 of 6 gives (0 + 5) % 6 = 5. Up wins
  // when both keys are down, and rows must not be 0.
  const int step = MenuInputDown(kKeyUp) ? rows - 1 : 1;
  m.MenuItem = static_cast<uint8_t>((m.MenuItem + step) % rows);
  MenuMoveSound();
  m.MenuInputDelay = 5;
  return true;
}

void DrawRowGlowBar(int x1, int y1, int x2, int y2, uint32_t tint) {
  auto& f = Frame();
  // The cap keeps the alpha within its byte: 300 << 24 would lose the high bit and leave 0x2C.
  const uint32_t glow = (std::min<uint32_t>(f.Glow2Value, 255) << 24) | (tint & 0xFFFFFFu);
  const uint32_t mirror = (std::min<uint32_t>(f.Glow2Mirror, 255) << 24) | (tint & 0xFFFFFFu);
  f.PowerGraph.FillQuadGradient(x1, y1, x2, y1, x2, y2, x1, y2, glow, mirror, mirror, glow, kFxText);
}

void MenuText(std::string_view text, int x, int y, int font, uint32_t colour) {
  DrawPlainText(text, x, y, font, colour);
}

int MenuTextWidth(std::string_view text, int font) { return DrawnTextWidth(text, font); }

void MenuTextCentred(std::string_view text, int y, int font, uint32_t colour) {
  MenuText(text, (640 - MenuTextWidth(text, font)) / 2, y, font, colour);
}

void DrawMenuTitle(int slot, int pattern, int x, int y, uint32_t effect, uint32_t colour) {
  Frame().PowerGraph.DrawRotatedColored(Img(slot), x, y, 64, 350, colour, pattern, effect);
}

}  // namespace vrl
