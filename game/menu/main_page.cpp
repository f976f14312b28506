// The main page: the logo, the six items with their glows, their keys and
// presses, and the message box over them.
#include "game/frame/frame_state.h"
#include "game/frame/main_window.h"
#include "game/frame/texture_upload.h"
#include "game/menu/file_browser.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_pages.h"
#include "game/menu/menu_panel.h"
#include "game/world/map/map_search.h"
#include "game/world/ports/console_print.h"

namespace vrl {

namespace {

// Hit boxes of the six items (x 170..470).
constexpr int kItemTop[6] = {130, 175, 220, 265, 310, 355};
constexpr int kItemBottom[6] = {170, 215, 260, 305, 340, 395};
// The position of a key is the number of its item in RunItem. The sixth item, which closes the
// program, has no key.
constexpr uint8_t kItemKeys[5] = {'H', 'M', 'S', 'D', 'C'};

void FillMapBrowserWhenEmpty() {
  auto& mb = Menu().MapBrowser;
  // A list that is already filled is left alone, so its folder and selection survive leaving the
  // page and coming back.
  if (mb.List.empty()) MapBrowserChangeFolder(mb.Folder.empty() ? MapBrowserRoots()[0] : mb.Folder);
}

// The message box: true while it is shown (nothing else on the page then
// reacts).
bool MessageBox() {
  auto& ps = PrintState();
  auto& m = Menu();
  if (!ps.message_box_shown) return false;
  DrawMenuPanel(ps.message_box_title, "OK", 120, 165, 400, 150, 1);
  MenuTextCentred(ps.message_box_line1, 210, kFont2b);
  MenuTextCentred(ps.message_box_line2, 230, kFont2b);
  // The hit test must be given the same rectangle as the panel drawn above, or the button would
  // react beside its picture.
  if (m.MenuInputDelay == 0 &&
      (MenuInputDown(kKeyEnter) || (MenuPress() && MenuPanelHitTest(120, 165, 400, 150) == 1))) {
    ps.message_box_shown = 0;
    // MainPage ignores keys and presses while the delay runs, so the press that closes the box
    // does not also start the item beneath it.
    m.MenuInputDelay = 15;
  }
  return true;
}

void RunItem(int item) {
  switch (item) {
    case 0:
      OpenLocalGame();
      break;
    case 1:
      OpenMultiplayer();
      break;
    case 2:
      OpenSetup();
      break;
    case 3:
      OpenDemos();
      break;
    case 4:
      OpenCredits();
      break;
    case 5:
      RequestClose();
      Menu().FrameEnded = 1;
      break;
    default:
      break;
  }
}

}  // namespace

void OpenLocalGame() {
  GoToMenuPage(kPageLocalGame);
  FillMapBrowserWhenEmpty();
  // -2 equals no valid selection, so LoadSelectedMap does not take the selected map for one
  // already loaded when the page is next drawn.
  Menu().PreviewMapIndex = -2;
  Menu().MenuFocus = 0;
}

void OpenMultiplayer() {
  FillMapBrowserWhenEmpty();
  Menu().PreviewMapIndex = -2;
  GoToMenuPage(kPageMultiplayer);
}

void OpenSetup() { GoToMenuPage(kPageSetup); }

void OpenDemos() {
  auto& db = Menu().DemoBrowser;
  // The demo browser's rules do not reset the selection on a change of folder, so a first listing
  // needs it set here.
  if (db.List.empty()) db.Sel = 0;
  if (db.Folder.empty()) DemoBrowserStart();
  // The folder is read again at each opening, so added or removed files show up. The path has no
  // "..", so a successful change sets Top to 0 and keeps Sel.
  DemoBrowserChangeFolder(db.Folder);
  // The list is still empty if the folder was refused or is a root without entries, as the ".." of
  // a root is removed. BaseDir/demos is then tried instead.
  if (!MapSearch().GameDir.empty() && db.List.empty()) DemoBrowserChangeFolder(DemoBrowserRoots()[0]);
  GoToMenuPage(kPageDemos);
  // Brings the kept selection back into view after Top was reset: selection 30 gives top row 10.
  if (db.Sel > 21) db.Top = db.Sel - 20;
}

void OpenCredits() {
  GoToMenuPage(kPageCredits);
  Menu().CreditsScroll = -1111;
}

void MainPage() {
  auto& m = Menu();
  auto& g = Frame().PowerGraph;
  g.Draw(Img(IMG_LOGO), 114, 15, 0, kFxAlpha);
  g.Draw(Img(IMG_LOGO), 370, 15, 1, kFxAlpha);
  for (int i = 0; i < 6; ++i) {
    DrawMenuTitle(IMG_MAINMENU, i, 330, 150 + 45 * i, kFxAlpha);
    DrawMenuTitle(IMG_MAINMENU_GLOW, i, 330, 150 + 45 * i, kFxAddText, GlowColour(m.Glows[static_cast<size_t>(i)]));
  }
  // While the box is shown the glows stand still too, since they are updated only below this line.
  if (MessageBox()) return;
  for (int i = 0; i < 6; ++i)
    UpdateGlow(m.Glows[static_cast<size_t>(i)], PointerIn(170, kItemTop[i], 470, kItemBottom[i]));
  if (m.MenuFadeState != 0 || m.MenuInputDelay != 0) return;
  // The first key found in table order wins, and the return keeps a press in the same frame from
  // running a second item.
  for (int k = 0; k < 5; ++k) {
    if (!MenuInputDown(kItemKeys[k])) continue;
    if (kItemKeys[k] == 'S') m.MenuFocus = 0;
    RunItem(k);
    return;
  }
  if (!MenuPress()) return;
  for (int i = 0; i < 6; ++i) {
    if (PointerIn(170, kItemTop[i], 470, kItemBottom[i])) {
      RunItem(i);
      return;
    }
  }
}

}  // namespace vrl
