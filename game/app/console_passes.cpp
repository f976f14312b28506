/*
 * Decides how much of a menu frame's input still reaches the menu while the console is open. Each
 * row of a constant table joins a test of the present menu state to the keys, button and click it
 * lets by. LetThroughOpenConsole walks the rows, gathers what the matching ones allow and writes
 * that over the caller's input. The tests keep no state of their own: they read the menu, network
 * and print records at the moment of the call.
 */
#include "game/app/console_passes.h"

#include "common/key_codes.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_panel.h"
#include "game/menu/multiplayer_screens.h"
#include "game/net/net_state.h"
#include "game/world/ports/console_print.h"

namespace vrl {

namespace {

// Values of LobbyState on the connection choice screen; 3 is also what AppException stores when
// the lobby fails.
constexpr uint8_t kLobbyIdle = 0, kLobbyFailed = 3, kAddressBoxOpen = 4;

bool OnPage(uint8_t page) { return Menu().MenuPage == page; }

// The three callers differ only in the lobby state they ask for, so at most one of their rows
// holds at a time.
bool MultiplayerChoice(uint8_t lobby_state) {
  const auto& net = Net();
  return OnPage(kPageMultiplayer) && net.MultiplayerScreen == kScreenChoice && net.LobbyState == lobby_state;
}

bool MessageBoxShown() { return OnPage(kPageMain) && PrintState().message_box_shown; }
bool SetupPage() { return OnPage(kPageSetup); }
bool CreditsPage() { return OnPage(kPageCredits); }
bool DemosPage() { return OnPage(kPageDemos); }
// Page 3 takes its input with the console open, but not an edit field's
// commit.
bool Player2PageNoEditField() { return OnPage(kPagePlayer2) && Menu().MenuEditField == 0; }
bool ConnectionChoice() { return MultiplayerChoice(kLobbyIdle); }
bool LobbyFailure() { return MultiplayerChoice(kLobbyFailed); }
// While a connect is pending this row drops out, and with it the Enter, Alt and clicks it would
// let by.
bool DirectConnect() { return MultiplayerChoice(kAddressBoxOpen) && !Net().ConnectPending; }
bool ServerList() {
  const auto& net = Net();
  return OnPage(kPageMultiplayer) &&
         (net.MultiplayerScreen == kScreenLobbyList || net.MultiplayerScreen == kScreenLanList);
}

bool OnMessageBoxOk() { return MenuPanelHitTest(120, 165, 400, 150) == 1; }
bool OnConnectionRows() { return PointerIn(135, 150, 511, 230); }
bool OnLobbyFailureOk() { return MenuPanelHitTest(70, 100, 500, 280) == 1; }
bool OffBackButton() { return !PointerOnBackButton(); }
bool OnColumnTitles() { return PointerIn(14, 86, 600, 98); }

// The input a page takes without asking for the console closed. The
// direct-connect box takes every click but one on the back button (its
// arrow, its list, and any click that closes the list); leaving the page
// wants the console closed.
constexpr OpenConsolePass kPasses[] = {
    {"main page's message box: Enter, a press on OK", MessageBoxShown, false, {kKeyEnter, 0}, OnMessageBoxOk, nullptr},
    {"setup page: Esc, a click on the back button", SetupPage, false, {kKeyEsc, 0}, nullptr, PointerOnBackButton},
    {"credits page: everything", CreditsPage, true, {0, 0}, nullptr, nullptr},
    {"demos page: Esc, a click on the back button", DemosPage, false, {kKeyEsc, 0}, nullptr, PointerOnBackButton},
    {"player 2 properties without an edit field: everything", Player2PageNoEditField, true, {0, 0}, nullptr, nullptr},
    {"connection choice: a press on a row", ConnectionChoice, false, {0, 0}, OnConnectionRows, nullptr},
    {"lobby failure: a click on OK", LobbyFailure, false, {0, 0}, nullptr, OnLobbyFailureOk},
    {"direct connect: Enter, Alt, the address box's clicks",
     DirectConnect,
     false,
     {kKeyEnter, kKeyAlt},
     nullptr,
     OffBackButton},
    {"server lists: a click on a column's title", ServerList, false, {0, 0}, nullptr, OnColumnTitles},
};

}  // namespace

std::span<const OpenConsolePass> OpenConsolePasses() { return kPasses; }

bool LetThroughOpenConsole(MenuFrameInput& input) {
  // Starts from a default input, so whatever no matching row copies is dropped from the frame.
  MenuFrameInput out;
  bool holds = false;
  for (const OpenConsolePass& p : kPasses) {
    if (!p.shown()) continue;
    holds = true;
    if (p.every_input) {
      out = input;
      break;
    }
    // Zero marks an unused slot: the setup page's {kKeyEsc, 0} copies Esc alone.
    for (uint8_t key : p.keys)
      if (key != 0) out.held[key] = input.held[key];
    // The pointer is tested where it is in this frame, so a button pressed elsewhere and still
    // held over OK passes too.
    if (p.press_at != nullptr && p.press_at()) out.held[kKeyMouse1] = input.held[kKeyMouse1];
    if (p.click_at != nullptr && p.click_at()) out.clicked = input.clicked;
  }
  // True lets the key router walk on to the front-end menu with the narrowed input; false makes
  // the console take the whole frame.
  if (holds) input = out;
  return holds;
}

}  // namespace vrl
