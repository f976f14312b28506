#include "game/menu/menu_draw.h"

#include <algorithm>

#include "game/console/console_state.h"
#include "game/frame/color_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/menu/menu_state.h"
#include "game/protocol/sounds.h"
#include "game/world/world_services.h"

namespace vrl {

bool MenuInputDown(uint8_t code) {
  const auto& in = Frame().DXInput;
  if (code == kKeyWheelUp) return in.Wheel() > 0;
  if (code == kKeyWheelDown) return in.Wheel() < 0;
  if (code >= kKeyMouse1 && code <= kKeyMouse3) return in.MouseButton(code - kKeyMouse1);
  if (code >= kKeyMouse4 && code <= kKeyMouse8) return in.MouseButton(code - kKeyMouse4 + 3);
  return in.KeyDown(code);
}

bool MenuConsoleOpen() { return Frame().ConsoleOpen != 0; }

bool PointerIn(int x1, int y1, int x2, int y2) {
  const auto& m = Menu();
  return m.PointerX >= x1 && m.PointerX <= x2 && m.PointerY >= y1 && m.PointerY <= y2;
}

bool MenuPress() { return Menu().MenuInputDelay == 0 && MenuInputDown(kKeyMouse1); }

void MenuMoveSound() { PlaySoundAt(SND_MENU2, 0, 0); }
void MenuActionSound() { PlaySoundAt(SND_MENU3, 0, 0); }

bool StepMenuRow(int rows) {
  if (!MenuInputDown(kKeyUp) && !MenuInputDown(kKeyDown)) return false;
  auto& m = Menu();
  const int step = MenuInputDown(kKeyUp) ? rows - 1 : 1;
  m.MenuItem = static_cast<uint8_t>((m.MenuItem + step) % rows);
  MenuMoveSound();
  m.MenuInputDelay = 5;
  return true;
}

void DrawRowGlowBar(int x1, int y1, int x2, int y2, uint32_t tint) {
  auto& f = Frame();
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
