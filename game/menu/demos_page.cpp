// The demos page: a browser of the demo folders that starts playback with
// the console line "demo", and deletes a demo file only after the player
// confirmed it.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "game/console/console_exec.h"
#include "game/console/console_paths.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/menu/file_browser.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_pages.h"
#include "game/menu/menu_palette.h"
#include "game/menu/menu_panel.h"
#include "game/world/map/map_search.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/world_services.h"

namespace vrl {

namespace {

// 22 rows of 16 pixels fill y 54 to 406, the area DemoListKeys tests for clicks. The paging steps
// there are written as plain numbers, so a new row count means changing them too.
constexpr int kDemoRows = 22;

FileBrowser& DemoBrowser() { return Menu().DemoBrowser; }
// Signed, so that the count minus one is -1 for an empty list and compares properly with the
// selection.
int32_t DemoCount() { return static_cast<int32_t>(DemoBrowser().List.size()); }

void DrawTitleAndButtons() {
  auto& m = Menu();
  auto& g = Frame().PowerGraph;
  DrawMenuTitle(IMG_MAINMENU, 3, 90, 30, kFxAlpha);
  DrawBackButton();
  DrawRightButton(6);
  // The caption appears only in the last of the browser's root folders, and only when a game
  // directory is set.
  if (!MapSearch().GameDir.empty() && DemoBrowser().Folder == DemoBrowserRoots().back()) {
    const std::string text = "Demos from \"" + Paths().GameDirName + "/demos\" game directory ";
    // Right-aligned to the screen's edge.
    MenuText(text, g.Width - m.OriginX - MenuTextWidth(text, kFont2b), 16, kFont2b);
  }
  // Arrow buttons, lit by the first two main-menu glows.
  UpdateGlow(m.Glows[0], PointerIn(570, 120, 615, 184));
  // The two arrow areas are the same rectangles that DemoListKeys tests; move them together.
  UpdateGlow(m.Glows[1], PointerIn(570, 185, 615, 248));
  const PowerImage& sb = Img(IMG_SCROLLBAR);
  g.Draw(sb, 570, 120, 0, kFxAlpha);
  g.DrawColored(sb, 570, 120, GlowColour(m.Glows[0]), 1, kFxAddText);
  g.Draw(sb, 570, 184, 2, kFxAlpha);
  g.DrawColored(sb, 570, 184, GlowColour(m.Glows[1]), 3, kFxAddText);
}

void DrawList() {
  auto& g = Frame().PowerGraph;
  const auto& b = DemoBrowser();
  int cx, cy, cw, ch;
  g.GetClipRect(cx, cy, cw, ch);
  // Long names are cut off before they reach the scroll bar. The former clip rectangle is put back
  // after the rows.
  g.SetClipRect(Menu().OriginX, cy, 550, ch);
  for (int i = 0; i < kDemoRows; ++i) {
    const int32_t e = b.Top + i;
    if (e < 0 || e >= DemoCount()) break;
    const int y = 54 + 16 * i;
    const std::string& name = b.List[static_cast<size_t>(e)];
    if (e == b.Sel) g.FillRect(10, y, 539, 18, 0x990000EEu, kFxText);
    // The parent entry is drawn as an icon without its name.
    if (name == "..") {
      g.Draw(Img(IMG_16X16), 14, y + 2, 10, kFxAlpha);
    } else if (IsBrowserFolderEntry(name)) {
      g.DrawColored(Img(IMG_16X16), 14, y + 1, kMenuTint234, 11, kFxAlpha);
      MenuText(name, 30, y, kFont2b);
    } else {
      MenuText(name, 12, y, kFont2b);
    }
  }
  g.SetClipRect(cx, cy, cw, ch);
  if (DemoCount() == 0) MenuText("No demos found.", 20, 70, kFont2b);
  g.FillFrameRect(549, 53, 12, 340, 0x44u, 0, kFxAdd);
  // The mark moves 320 pixels from the first entry to the last: with 5 entries and the third
  // selected it stands at 54 + 320 * 2 / 4 = 214. A single entry gets no mark, which also avoids
  // dividing by zero.
  if (DemoCount() > 1) g.FillRect(550, 54 + 320 * b.Sel / (DemoCount() - 1), 10, 18, 0x990000EEu, kFxText);
}

// The name is taken by value, so it stays valid when the folder change refills the list it came
// from.
void Enter(const std::string name) {
  auto& b = DemoBrowser();
  // Kept to tell whether the folder really changed; if it did not, the selection stays where it
  // was.
  const std::string left = b.Folder;
  DemoBrowserChangeFolder(b.Folder + "/" + name);
  // ".." selects the folder just left; a sub-folder starts at the top.
  if (b.Folder != left && name != "..") b.Sel = 0;
}

void ActivateDemo() {
  auto& m = Menu();
  auto& b = DemoBrowser();
  if (DemoCount() == 0) return;
  const std::string name = b.List[static_cast<size_t>(b.Sel)];
  if (IsBrowserGameFile(name)) {
    // Only this browser's own kind of file starts anything here.
    if (!HasExtension(name, ".vdm")) return;
    const std::string path = b.Folder + "/" + name;
    // The command gets the path without its four-character extension: "demos/duel.vdm" becomes
    // "demos/duel".
    ConsoleExecuteQuiet("demo " + path.substr(0, path.size() - 4));
    MenuActionSound();
    m.FrameEnded = 1;
    return;
  }
  Enter(name);
  m.MenuInputDelay = 10;
  MenuActionSound();
}

// Sets selection and first visible row together. The caller works out both and keeps them in
// range.
void MoveSelection(int32_t sel, int32_t top, int delay) {
  auto& b = DemoBrowser();
  if (sel != b.Sel) MenuMoveSound();
  b.Sel = sel;
  b.Top = top;
  Menu().MenuInputDelay = delay;
}

// One long chain, so at most one movement happens per frame and the earlier test wins when several
// keys are held. Tab shortens the delay of single steps only.
void DemoListKeys() {
  auto& b = DemoBrowser();
  const int32_t n = DemoCount();
  const int32_t last = n > 0 ? n - 1 : 0;
  const bool fast = MenuInputDown(kKeyTab);
  if (MenuInputDown(kKeyHome)) {
    MoveSelection(0, 0, 4);
  } else if (MenuInputDown(kKeyEnd)) {
    // Puts the last entry on the 21st visible row: with 30 entries the selection is 29 and the top
    // 9. A shorter list keeps its top.
    MoveSelection(last, n >= 22 ? last - 20 : b.Top, 5);
  } else if (MenuInputDown(kKeyUp) || MenuInputDown(kKeyWheelUp) || (MenuPress() && PointerIn(570, 120, 615, 184))) {
    const bool wheel = MenuInputDown(kKeyWheelUp);
    const int32_t sel = b.Sel > 0 ? b.Sel - 1 : b.Sel;
    // The list scrolls by one only when the selection would leave it at the top.
    MoveSelection(sel, sel < b.Top ? b.Top - 1 : b.Top, wheel || fast ? 1 : 4);
  } else if (MenuInputDown(kKeyDown) || MenuInputDown(kKeyWheelDown) ||
             (MenuPress() && PointerIn(570, 185, 615, 248))) {
    const bool wheel = MenuInputDown(kKeyWheelDown);
    const int32_t sel = b.Sel < last ? b.Sel + 1 : b.Sel;
    // Scrolls once the selection would pass row 20, counted from zero.
    MoveSelection(sel, sel - b.Top > 20 ? b.Top + 1 : b.Top, wheel || fast ? 1 : 4);
  } else if (MenuInputDown(kKeyPageUp)) {
    if (b.Sel > 20) MoveSelection(b.Sel - 21, std::max(0, b.Top - 21), 5);
    else MoveSelection(0, 0, 5);
  } else if (MenuInputDown(kKeyPageDown)) {
    if (n - 1 - b.Sel >= 21) {
      int32_t top = b.Top + 21;
      // Keeps the page from running past the end: with 50 entries the top goes no further than 29.
      if (n >= 21) top = std::min(top, n - 21);
      MoveSelection(b.Sel + 21, top, 5);
    } else {
      MoveSelection(last, std::max(0, last - 19), 5);
    }
  } else if (MenuPress() && PointerIn(15, 54, 540, 406)) {
    const int row = (Menu().PointerY - 54) / 16;
    const int32_t e = b.Top + row;
    // A click below the last entry, or at y 406, which would give row 22, selects nothing.
    if (row < kDemoRows && e < n) {
      if (e != b.Sel) MenuMoveSound();
      b.Sel = e;
      Menu().MenuInputDelay = row == 0 ? 2 : 1;
    }
  }
}

// The question before a deletion; true while it is shown.
bool ConfirmDeletion() {
  auto& m = Menu();
  if (!m.ConfirmDelete) return false;
  DrawMenuPanel("Delete demo", "OK", 120, 165, 400, 150, 1);
  MenuTextCentred("\"" + m.ConfirmDeleteName + "\"", 210, kFont2b);
  MenuTextCentred("Enter or OK deletes this file, Esc keeps it.", 230, kFont2b);
  // While the delay runs the question is shown but not answered, so the key press that opened it
  // cannot confirm it at once.
  if (m.MenuInputDelay != 0) return true;
  if (MenuInputDown(kKeyEnter) || (MenuPress() && MenuPanelHitTest(120, 165, 400, 150) == 1)) {
    // Closed before any check, so the question ends even when the deletion does not go through.
    m.ConfirmDelete = 0;
    m.MenuInputDelay = 10;
    auto& b = DemoBrowser();
    // The list may have changed meanwhile: delete only the file asked about.
    if (b.Sel < 0 || b.Sel >= DemoCount() || b.List[static_cast<size_t>(b.Sel)] != m.ConfirmDeleteName) return true;
    std::error_code ec;
    const std::filesystem::path file = b.Folder + "/" + m.ConfirmDeleteName;
    // Only a regular file is removed, never a folder. The error code forms return failures instead
    // of throwing, and a failure ends here with no sound or message.
    if (!std::filesystem::is_regular_file(file, ec) || !std::filesystem::remove(file, ec) || ec) return true;
    MenuActionSound();
    ConsolePrint("^1Deleted ^7\"" + m.ConfirmDeleteName + "\"");
    // Deleting the last entry moves the selection to the one before it; this must happen while the
    // list still has its old length.
    if (b.Sel != 0 && b.Sel == DemoCount() - 1) {
      --b.Sel;
      if (b.Sel > 21) --b.Top;
    }
    // Saved because the folder is read again below, which may reset them. The selection is then
    // limited to the new count, and is 0 for an empty list.
    const int32_t top = b.Top, sel = b.Sel;
    DemoBrowserChangeFolder(b.Folder);
    b.Top = top;
    b.Sel = std::min(sel, std::max(0, DemoCount() - 1));
  } else if (MenuInputDown(kKeyEsc)) {
    m.ConfirmDelete = 0;
    m.MenuInputDelay = 10;
  }
  return true;
}

}  // namespace

// Asks about the selected demo rather than deleting it; ConfirmDeletion does that in a later
// frame. On a folder entry it opens the folder instead. Nothing happens off the demos page, with
// an empty list, or while a question is already open.
void DeleteSelectedDemo() {
  auto& m = Menu();
  auto& b = DemoBrowser();
  if (!Frame().InMenu || m.MenuPage != kPageDemos || DemoCount() == 0 || m.ConfirmDelete) return;
  // The clamp needs a list that is not empty, which the check above ensures.
  const std::string name = b.List[static_cast<size_t>(std::clamp(b.Sel, 0, DemoCount() - 1))];
  if (IsBrowserGameFile(name)) {
    // A demos page deletes demo files only, and asks first.
    if (!HasExtension(name, ".vdm")) return;
    m.ConfirmDelete = 1;
    m.ConfirmDeleteName = name;
    m.MenuInputDelay = 10;
    return;
  }
  DemoBrowserChangeFolder(b.Folder + "/" + name);
  b.Sel = 0;
  b.Top = 0;
}

// Draws first, then handles input in order of rank: an open question takes everything, then the
// delay, then going back, then activating, and last moving in the list.
void DemosPage() {
  auto& m = Menu();
  DrawTitleAndButtons();
  DrawList();
  if (ConfirmDeletion()) return;
  if (m.MenuInputDelay != 0) return;
  if (m.MenuFadeState == 0 && (MenuInputDown(kKeyEsc) || (MenuClicked() && PointerOnBackButton()))) {
    // Going back climbs one folder while the list begins with "..", and leaves for the main menu
    // only from a folder without it.
    if (DemoCount() > 0 && DemoBrowser().List[0] == "..") {
      Enter("..");
      m.MenuInputDelay = 10;
      MenuActionSound();
    } else {
      GoToMenuPage(kPageMain);
    }
    return;
  }
  if (MenuInputDown(kKeyEnter) || MenuInputDown(kKeyMouse2) || MenuInputDown(kKeyMouse3) ||
      (MenuPress() && PointerOnRightButton())) {
    ActivateDemo();
    return;
  }
  DemoListKeys();
}

}  // namespace vrl
