// The local game page: the map browser with its turning preview on the
// left, the match options on the right (player properties, the second
// player, warm-up, time and frag limits, game type), back and start at the
// bottom. Start leaves the menu through the fade and starts the game on the
// map the preview loaded.
#include <array>
#include <string>

#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/menu/file_browser.h"
#include "game/menu/focus_areas.h"
#include "game/menu/map_select.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_edit.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_pages.h"
#include "game/protocol/game_type.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/state/game_vars.h"

namespace vrl {

namespace {

constexpr uint8_t kLocalRowCount = 7;
constexpr std::array<int, kLocalRowCount> kLocalRowY = {100, 130, 180, 210, 240, 270, 320};
constexpr int kLocalRowX = 290, kLocalMarkerX = 275;
constexpr uint8_t kLocalFieldWarmup = 3, kLocalFieldTimelimit = 4, kFieldFraglimit = 5;
constexpr uint8_t kLocalLimitLen = 3;

std::string LocalRowText(uint8_t row) {
  const auto& v = Vars();
  switch (row) {
    case 0:
      return "View p1 properties";
    case 1:
      return "View p2 properties";
    case 2:
      return v.noplayer == 2 ? "Disable player 2: Yes" : "Disable player 2: No";
    case 3:
      return MenuEditRowText("Warmup", std::to_string(v.warmup), kLocalFieldWarmup);
    case 4:
      return MenuEditRowText("Timelimit", std::to_string(v.timelimit), kLocalFieldTimelimit);
    case 5:
      return MenuEditRowText("Fraglimit", std::to_string(v.fraglimit), kFieldFraglimit);
    case 6:
      return std::string("Gametype: ") + GameTypeName(v.gametype);
    default:
      return "";
  }
}

void ActivateLocalRow(uint8_t row) {
  auto& m = Menu();
  auto& v = Vars();
  switch (row) {
    case 0:
      m.PropsFromSetup = 0;
      GoToMenuPage(kPagePlayer1);
      break;
    case 1:
      GoToMenuPage(kPagePlayer2);
      break;
    case 2:
      v.noplayer = v.noplayer != 0 ? 0 : 2;
      MenuActionSound();
      m.MenuInputDelay = 10;
      break;
    case 3:
      BeginMenuEdit(kLocalFieldWarmup, kLocalLimitLen, std::to_string(v.warmup));
      break;
    case 4:
      BeginMenuEdit(kLocalFieldTimelimit, kLocalLimitLen, std::to_string(v.timelimit));
      break;
    case 5:
      BeginMenuEdit(kFieldFraglimit, kLocalLimitLen, std::to_string(v.fraglimit));
      break;
    case 6:
      MenuActionSound();
      m.MenuInputDelay = 10;
      // DeathMatch, Rail Arena, Practice in turn; a type set elsewhere stays.
      if (v.gametype == GT_DEATHMATCH) v.gametype = GT_RAILARENA;
      else if (v.gametype == GT_RAILARENA) v.gametype = GT_PRACTICE;
      else if (v.gametype == GT_PRACTICE) v.gametype = GT_DEATHMATCH;
      break;
    default:
      break;
  }
}

void CommitLocalEdit() {
  const auto& m = Menu();
  switch (m.MenuEditField) {
    case kLocalFieldWarmup:
      CommitMenuEditQuiet("warmup " + m.MenuEditText);
      break;
    case kLocalFieldTimelimit:
      CommitMenuEditQuiet("timelimit " + m.MenuEditText);
      break;
    case kFieldFraglimit:
      CommitMenuEditQuiet("fraglimit " + m.MenuEditText);
      break;
    default:
      CancelMenuEdit();
      break;
  }
}

// Start: the game on the selected map, or into the selected folder.
void StartOrEnter() {
  if (SelectedMapReady()) GoToMenuPage(kPageStartGame);
  else EnterSelectedFolder();
}

// Focus and row input; true when a row is to be activated.
bool LocalFocusAndRowInput() {
  auto& m = Menu();
  if (m.MenuInputDelay != 0 || m.MenuEditField != 0 || m.MenuFadeState != 0) return false;
  bool activate = false;
  if (!FocusKeys()) {
    if (m.MenuFocus == kFocusRows && (MenuInputDown(kKeyUp) || MenuInputDown(kKeyDown))) {
      const int step = MenuInputDown(kKeyUp) ? kLocalRowCount - 1 : 1;
      SetMenuFocus(kFocusRows,
                   static_cast<uint8_t>(m.MenuItem < kLocalRowCount ? (m.MenuItem + step) % kLocalRowCount : 0));
    } else if (MenuInputDown(kKeyEnter)) {
      activate = true;
    }
  }
  if (OptionRowsFromPointer({kLocalRowY.data(), kLocalRowCount, 285, 100, 340, 0, 20, nullptr})) activate = true;
  return activate;
}

}  // namespace

void LocalGamePage() {
  auto& m = Menu();
  auto& f = Frame();
  f.DXTimer.SetFPS(50);
  const bool on_start = DrawRightButton(4);
  const bool on_back = DrawBackButton();
  DrawMenuTitle(IMG_MAINMENU, 0, 120, 30, kFxAlpha);
  if (MenuPress() && m.MenuFadeState == 0 && m.MenuEditField == 0) {
    if (on_back) GoToMenuPage(kPageMain);
    else if (on_start) StartOrEnter();
  }
  MenuText("GAME OPTIONS:", 300, 50, kFont3);
  DrawFocusMarkers(kLocalRowY.data(), kLocalRowCount, kLocalMarkerX, 0);
  if (MenuEditCommitDue()) CommitLocalEdit();
  for (uint8_t row = 0; row < kLocalRowCount; ++row) MenuText(LocalRowText(row), kLocalRowX, kLocalRowY[row], kFont3);
  if (LocalFocusAndRowInput()) ActivateLocalRow(m.MenuItem);
  MapListFocusFromPointer();
  if (m.MenuFocus == kFocusList) MapListKeys();
  DrawMapSelectPage();
  // After the panel: its bottom edge reaches over the title and the "BY: "
  // line below the list.
  if (SelectedMapReady()) DrawSelectedMapInfo();
  if (m.MenuEditField != 0 && m.MenuInputDelay == 0 && MenuInputDown(kKeyEsc)) CancelMenuEdit();
  if (m.MenuInputDelay != 0 || m.MenuFadeState != 0 || m.MenuEditField != 0) return;
  if (m.MenuFocus == kFocusList &&
      (MenuInputDown(kKeyEnter) || MenuInputDown(kKeyMouse2) || MenuInputDown(kKeyMouse3))) {
    EnterSelectedFolder();
  } else if (m.MenuFocus == kFocusStart && MenuInputDown(kKeyEnter)) {
    StartOrEnter();
  } else if (MenuInputDown(kKeyEsc)) {
    GoToMenuPage(kPageMain);
  }
}

}  // namespace vrl
