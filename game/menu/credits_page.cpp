// The credits page: our own credits text scrolling up over the logo, four
// times as fast while Space is held.
#include <algorithm>
#include <string>

#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/menu/credits_text.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_pages.h"
#include "game/world/ports/console_print.h"

namespace vrl {

namespace {

constexpr int kLinePitch = 16;
constexpr int kHeadingScale = 512;

bool IsHeading(const std::string& line) { return !line.empty() && line[0] == '='; }

// The lines a credits line takes: one for plain text, as many as the
// double-size heading font needs for a heading.
int LineRows(const std::string& line) {
  if (!IsHeading(line)) return 1;
  const int height = Textures().Fonts[kFont2].PatternHeight * kHeadingScale / 256;
  return std::max(1, (height + kLinePitch - 1) / kLinePitch);
}

}  // namespace

void CreditsPage() {
  auto& m = Menu();
  auto& g = Frame().PowerGraph;
  DrawMenuTitle(IMG_MAINMENU, 4, 105, 30, kFxAlpha);
  const bool on_back = DrawBackButton();
  const int s = m.CreditsScroll / 2;
  g.Draw(Img(IMG_LOGO), 114, -80 - s, 0, kFxAlpha);
  g.Draw(Img(IMG_LOGO), 370, -80 - s, 1, kFxAlpha);
  auto& font2 = Textures().Fonts[kFont2];
  int rows = 0;  // the lines the text above took
  for (const std::string& line : m.Credits) {
    const int y = 20 + kLinePitch * rows - s;
    rows += LineRows(line);
    if (y < -40 || y > 480) continue;
    if (IsHeading(line)) {
      font2.Scale = kHeadingScale;
      MenuTextCentred(StripColorCodes(line.substr(1)), y, kFont2, 0xDD0000FFu);
      font2.Scale = 256;
    } else {
      MenuTextCentred(line, y, kFont2b);
    }
  }
  // The scrolling ends when the last line has gone off the top.
  if (m.CreditsScroll < 2 * kLinePitch * rows + 40) ++m.CreditsScroll;
  if (m.MenuFadeState != 0) return;
  if (MenuInputDown(kKeySpace) && m.CreditsScroll < 2 * (20 * rows + 480)) m.CreditsScroll += 3;
  if (MenuInputDown(kKeyEsc) || (MenuInputDown(kKeyMouse1) && on_back)) GoToMenuPage(kPageMain);
}

}  // namespace vrl
