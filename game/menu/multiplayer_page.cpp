// The multiplayer page: its title, its five buttons (back, next, fight,
// refresh, create) with their glows, the current screen, and the way back.
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_edit.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_pages.h"
#include "game/menu/multiplayer_screens.h"
#include "game/net/lobby_client.h"
#include "game/net/net_state.h"
#include "game/platform/power_timer.h"

namespace vrl {

namespace {

// Each frame the page reads the current screen once, draws the title and the buttons that belong
// to it, and hands the buttons' hover flags to that screen's function. The flags tell only where
// the pointer is, so whoever uses one must also test for a press. A screen function may change
// MultiplayerScreen or set an input delay, and the page handles Esc and the back button last, only
// when neither has happened.
constexpr uint32_t kDisabledFace = 0xFF999999u;

struct ButtonLook {
  int slot, x, y, face;
  int x1, y1, x2, y2;  // hit box
};

constexpr ButtonLook kNext{IMG_BUTTONS2, 510, 410, 2, 520, 415, 621, 465};
constexpr ButtonLook kFight{IMG_BUTTONS, 510, 410, 4, 520, 415, 621, 465};
constexpr ButtonLook kRefresh{IMG_BUTTONS2, 165, 410, 0, 180, 416, 280, 464};
constexpr ButtonLook kCreate{IMG_BUTTONS, 340, 410, 2, 355, 416, 455, 464};

// A button with its glow; a disabled one is grey and does not glow. True
// when the pointer is over an enabled button.
bool DrawButton(const ButtonLook& b, MenuGlow& glow, bool enabled) {
  auto& g = Frame().PowerGraph;
  // A disabled button reports false even under the pointer, so callers need no second check of its
  // state.
  const bool over = enabled && PointerIn(b.x1, b.y1, b.x2, b.y2);
  UpdateGlow(glow, over);
  // Comes after UpdateGlow so that a glow left from when the button was enabled goes out at once.
  if (!enabled) glow.value = 0;
  g.DrawColored(Img(b.slot), b.x, b.y, enabled ? kWhite : kDisabledFace, b.face, kFxAlpha);
  // The glow picture is the face right after the button's own, so kNext draws face 2 and then face
  // 3.
  g.DrawColored(Img(b.slot), b.x, b.y, GlowColour(glow), b.face + 1, kFxAddText);
  return over;
}

// A button that the screen does not show keeps its false default. Next and fight share one place
// and one glow, which works because no screen shows both.
MultiplayerButtons DrawButtons(uint8_t screen) {
  auto& m = Menu();
  const auto& net = Net();
  MultiplayerButtons b;
  b.back = DrawBackButton();
  const bool list = screen == kScreenLobbyList || screen == kScreenLanList;
  if (screen == kScreenChoice) b.next = DrawButton(kNext, m.Glows[kGlowRight], true);
  if (list || screen == kScreenSettings)
    b.fight = DrawButton(kFight, m.Glows[kGlowRight], screen == kScreenSettings || !net.ServerList.empty());
  if (list) b.refresh = DrawButton(kRefresh, m.Glows[kGlowMulti1], net.RefreshAllowed != 0);
  if (screen == kScreenLobbyList) b.create = DrawButton(kCreate, m.Glows[kGlowMulti2], true);
  return b;
}

void DrawTitle(uint8_t screen) {
  if (screen == kScreenLobbyList || screen == kScreenLanList) {
    DrawMenuTitle(IMG_LABELS, screen == kScreenLobbyList ? 0 : 1, 140, 30, kFxAlpha);
    return;
  }
  DrawMenuTitle(IMG_MAINMENU, 1, 160, 30, kFxAlpha);
}

// Esc or the back button: one screen back, or the main page.
void Leave() {
  auto& m = Menu();
  auto& net = Net();
  const uint8_t screen = net.MultiplayerScreen;
  m.Glows[kGlowBack].value = 0;
  // Next and fight both use this glow, so without the reset it would carry over to the next
  // screen's button.
  m.Glows[kGlowRight].value = 0;
  m.MenuInputDelay = 10;
  m.MenuEditField = 0;
  // The choice screen is left out here because its LobbyState 4 branch plays the sound itself.
  if (screen != kScreenChoice) MenuActionSound();
  switch (screen) {
    case kScreenLobbyList:
      if (m.ConnectChoice == kChoiceLobby) {
        if (Net().LobbyState == 1 || Net().LobbyState == 2) Net().LobbyState = 0;
        net.MultiplayerScreen = kScreenChoice;
        LobbyClose();
      }
      break;
    case kScreenLanList:
      net.MultiplayerScreen = kScreenChoice;
      break;
    case kScreenSettings:
      // The settings are reached from the lobby list or from the choice screen, and ConnectChoice
      // tells which one to return to.
      net.MultiplayerScreen = m.ConnectChoice == kChoiceLobby ? kScreenLobbyList : kScreenChoice;
      break;
    default:
      // In this state the first Esc only clears the state and stays on the choice screen; the next
      // one goes to the main page.
      if (Net().LobbyState == 4) {
        Net().LobbyState = 0;
        MenuActionSound();
      } else {
        GoToMenuPage(kPageMain);
      }
      break;
  }
}

}  // namespace

bool ScreenInputFree() {
  const auto& m = Menu();
  return m.MenuInputDelay == 0 && m.MenuFadeState == 0;
}

void MultiplayerPage() {
  auto& net = Net();
  Frame().DXTimer.SetFPS(50);
  const uint8_t screen = net.MultiplayerScreen;
  DrawTitle(screen);
  const MultiplayerButtons buttons = DrawButtons(screen);
  switch (screen) {
    case kScreenLobbyList:
    case kScreenLanList:
      ServerListScreen(buttons);
      break;
    case kScreenSettings:
      ServerSettingsScreen(buttons);
      break;
    default:
      ChoiceScreen(buttons);
      break;
  }
  // If the screen has just changed, the same press must not also leave the new one, and
  // buttons.back was worked out for the old one.
  if (!ScreenInputFree() || net.MultiplayerScreen != screen) return;
  // While a field is open Esc closes just the field, and the return keeps the back button from
  // leaving with the edit unfinished.
  if (screen == kScreenSettings && ServerSettingsEditing()) {
    if (MenuInputDown(kKeyEsc)) CancelMenuEdit();
    return;
  }
  if (MenuInputDown(kKeyEsc) || (MenuClicked() && buttons.back)) Leave();
}

}  // namespace vrl
