// The setup page, which leads to the player properties, and the stand-in
// of the pages whose contents are built elsewhere.
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_pages.h"

namespace vrl {

void SetupPage() {
  auto& m = Menu();
  DrawMenuTitle(IMG_MAINMENU, 2, 90, 30, kFxAlpha);
  const bool on_back = DrawBackButton();
  MenuText("+ Change player properties", 20, 80, kFont3);
  MenuText("Setup screen in not finished yet.", 20, 140, kFont1);
  MenuText("Please read help file, section \"Console Commands\"", 20, 160, kFont1);
  if (m.MenuFadeState != 0) return;
  if (m.MenuInputDelay == 0 && (MenuInputDown(kKeyEnter) || (MenuClicked() && PointerIn(20, 80, 400, 100)))) {
    m.PropsFromSetup = 1;
    GoToMenuPage(kPagePlayer1);
    m.MenuInputDelay = 8;
    return;
  }
  if (MenuInputDown(kKeyEsc) || (MenuClicked() && on_back)) GoToMenuPage(kPageMain);
}

}  // namespace vrl
