// The credits page: our own credits text scrolling up over the logo, four
// times as fast while Space is held.
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/menu/credits_text.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_pages.h"
#include "game/world/console_print.h"

namespace vrl {

void CreditsPage() {
  auto& m = Menu();
  auto& g = Frame().PowerGraph;
  DrawMenuTitle(IMG_MAINMENU, 4, 105, 30, kFxAlpha);
  const bool on_back = DrawBackButton();
  const int s = m.CreditsScroll / 2;
  g.Draw(Img(IMG_LOGO), 114, -80 - s, 0, kFxAlpha);
  g.Draw(Img(IMG_LOGO), 370, -80 - s, 1, kFxAlpha);
  auto& font2 = Textures().Fonts[kFont2];
  const int n = static_cast<int>(m.Credits.size());
  for (int i = 0; i < n; ++i) {
    const std::string& line = m.Credits[static_cast<size_t>(i)];
    const int y = 20 + 16 * i - s;
    if (y < -40 || y > 480) continue;
    if (!line.empty() && line[0] == '=') {
      font2.Scale = 512;
      MenuTextCentred(StripColorCodes(line.substr(1)), y, kFont2, 0xDD0000FFu);
      font2.Scale = 256;
    } else {
      MenuTextCentred(line, y, kFont2b);
    }
  }
  if (m.CreditsScroll < 32 * n + 40) ++m.CreditsScroll;
  if (m.MenuFadeState != 0) return;
  if (MenuInputDown(kKeySpace) && m.CreditsScroll < 2 * (20 * n + 480)) m.CreditsScroll += 3;
  if (MenuInputDown(kKeyEsc) || (MenuInputDown(kKeyMouse1) && on_back)) GoToMenuPage(kPageMain);
}

}  // namespace vrl
