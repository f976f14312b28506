/*
 * Draws a framed panel in layers and tests the pointer against its boxes. The frame pieces come
 * first, then the dark fill, and the title, button and arrows go on top so that the fill does not
 * dim them. InButton, InUpArrow and InDownArrow serve both DrawMenuPanel and MenuPanelHitTest, so
 * highlight and hit agree as long as the caller passes both the same position and size.
 */
#include "game/menu/menu_panel.h"

#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_palette.h"

namespace vrl {

namespace {

bool InButton(int x, int y, int width, int height) {
  // At x 0, y 0, width 200 and height 300 the box is 59..137 by 250..280.
  const int bx = x + width / 2 - 41, by = y + height - 50;
  return PointerIn(bx, by, bx + 78, by + 30);
}
bool InUpArrow(int x, int y, int width) { return PointerIn(x + width - 18, y + 16, x + width - 2, y + 30); }
bool InDownArrow(int x, int y, int width, int height) {
  return PointerIn(x + width - 18, y + height - 18, x + width - 2, y + height - 4);
}

}  // namespace

bool DrawMenuPanel(std::string_view title, std::string_view button, int x, int y, int width, int height,
                   uint8_t style) {
  auto& g = Frame().PowerGraph;
  const PowerImage& gui = Img(IMG_GUI);
  const int s = style ? 1 : 0;
  // Frame: four corners and the stretched edges between them.
  g.DrawColored(gui, x, y, kMenuTint202, 0, kFxAlpha);
  g.DrawColored(gui, x, y + height - 5, kMenuTint202, 8, kFxAlpha);
  g.DrawColored(gui, x + width - 24, y, kMenuTint202, 2 + s, kFxAlpha);
  g.DrawColored(gui, x + width - 24, y + height - 5, kMenuTint202, 11, kFxAlpha);
  g.DrawStretchedColored(gui, x + 24, y, width - 48, 24, 1, kMenuTint202, kFxAlpha);
  g.DrawStretchedColored(gui, x + 24, y + height - 5, width - 48, 24, 9, kMenuTint202, kFxAlpha);
  g.DrawStretchedColored(gui, x, y + 23, 24, height - 28, 4, kMenuTint202, kFxAlpha);
  g.DrawStretchedColored(gui, x + width - 24, y + 23, 24, height - 28, 6 + s, kMenuTint202, kFxAlpha);
  // Translucent black background.
  const int right = x + width - 18 + 14 * s, bottom = y + height - 4;
  // A list panel's fill stops at x + width - 18, where the arrow column begins; a dialog's goes 14
  // further.
  g.FillRect(x + 4, y + 16, right - (x + 4), bottom - (y + 16), s ? 0xB7000000u : 0xAA000000u, kFxText);
  if (!title.empty()) MenuText(title, x + 4, y, kFont2ss);
  bool over = false;
  if (!button.empty()) {
    // The same corner as in InButton: change both together, or the picture leaves its hit box.
    const int bx = x + width / 2 - 41, by = y + height - 50;
    over = InButton(x, y, width, height);
    const uint32_t tint = over ? kMenuTint218 : kMenuTint202;
    const int scale = bx + 60;
    for (int i = 0; i < 3; ++i) g.DrawColoredScaled(gui, bx + 24 * i, by, scale, tint, 12 + i, kFxAlpha);
    MenuText(button, bx + 26, y + height - 45, kFont4);
  }
  if (s == 0) {
    g.DrawColored(gui, x + width - 18, y + 16, InUpArrow(x, y, width) ? kMenuTint218 : kMenuTint202, 16, kFxAlpha);
    g.DrawColored(gui, x + width - 18, y + height - 18, InDownArrow(x, y, width, height) ? kMenuTint218 : kMenuTint202,
                  17, kFxAlpha);
  }
  return over;
}

// Knows neither the style nor the button text, so it also reports arrows on a dialog and a button
// on a panel without one; the caller has to ignore what its panel lacks.
uint8_t MenuPanelHitTest(int x, int y, int width, int height) {
  uint8_t hit = 0;
  if (InButton(x, y, width, height)) hit = 1;
  if (InUpArrow(x, y, width)) hit = 2;
  if (InDownArrow(x, y, width, height)) hit = 3;
  return hit;
}

}  // namespace vrl
