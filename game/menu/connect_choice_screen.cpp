// The multiplayer page's first screen: the four ways into network play
// with a description of the highlighted one, and, over it, the lobby's
// connecting and failure panels and the direct-connect address box.
#include <string>
#include <vector>

#include "game/frame/frame_state.h"
#include "game/frame/main_window.h"
#include "game/frame/texture_upload.h"
#include "game/menu/address_box.h"
#include "game/menu/connect_overlays.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_palette.h"
#include "game/menu/menu_panel.h"
#include "game/menu/menu_state.h"
#include "game/menu/multiplayer_screens.h"
#include "game/net/lobby_client.h"
#include "game/net/net_helpers.h"
#include "game/net/net_state.h"
#include "game/platform/power_timer.h"
#include "game/world/ports/world_services.h"

namespace vrl {

namespace {

// Taken from the label table, so rows, hit tests and the slider follow its size. Each choice also
// needs its own entry in DescriptionOf, in the same order.
constexpr int kChoiceRows = static_cast<int>(kConnectChoices.size());
// The values of Net().LobbyState that replace the list of choices with a panel; with any other
// value ChoiceScreen shows the choices.
constexpr uint8_t kLobbyConnecting = 1, kLobbyFailed = 3, kAddressBoxOpen = 4;

struct Description {
  // A fixed height on the menu screen, not an offset from the line before.
  int y;
  const char* text;
};

const std::vector<Description>& DescriptionOf(uint8_t row) {
  static const std::vector<Description> kLines[kChoiceRows] = {
      {{300, "Support up to 8 players"},
       {332, "ORBANA is a meet point of vrl online"},
       {348, "players. Any currently available servers"},
       {364, "are listed there, you can create and"},
       {380, "register your own game on ORBANA!"}},
      {{300, "Support up to 8 players"},
       {332, "This feature will help you to host a LAN"},
       {348, "or a private internet game. Players has to know"},
       {364, "your IP address, if you host an internet game."}},
      {{332, "Automatic VRL servers searching"}, {348, "in your Local Area Network."}},
      {{332, "Join a LAN or a private internet game."}, {348, "You have to know an IP address of the game server."}},
  };
  // A row out of range gets the first description instead of reading past the array.
  return kLines[row < kChoiceRows ? row : 0];
}

void DrawChoices() {
  auto& g = Frame().PowerGraph;
  const uint8_t c = Menu().ConnectChoice;
  DrawMenuPanel("Select connection", "", 130, 132, 400, 110, 0);
  DrawRowGlowBar(135, 150 + 20 * c, 510, 170 + 20 * c, kMenuColour202);
  // The slider mark covers 42 pixels over the rows: with four rows it stands at y 163, 177, 191
  // and 205. Multiplying before dividing keeps the integer steps exact, and the divisor needs at
  // least two rows.
  g.DrawColored(Img(IMG_GUI), 513, 163 + 42 * c / (kChoiceRows - 1), kMenuTint218, 5, kFxAlpha);
  for (int i = 0; i < kChoiceRows; ++i)
    MenuTextCentred(kConnectChoices[i], 152 + 20 * i, kFont2b, i == 0 ? kWhite : kMenuGrey);
  MenuTextCentred(kConnectChoices[c], 276, kFont2b);
  for (const Description& d : DescriptionOf(c)) MenuTextCentred(d.text, d.y, kFont2b, kMenuGrey);
}

// Callers pass a row already in range. The sound plays only when the row changes, but the delay is
// set either way.
void Highlight(int row, int delay) {
  auto& m = Menu();
  if (row != m.ConnectChoice) MenuMoveSound();
  m.ConnectChoice = static_cast<uint8_t>(row);
  m.MenuInputDelay = delay;
}

void ChoiceKeys() {
  auto& m = Menu();
  if (m.MenuInputDelay == 0 && MenuInputDown(kKeyMouse1) && PointerIn(135, 150, 511, 230)) {
    // Rows are 20 pixels high from y 150, as DrawChoices draws them: a pointer at y 195 gives (195
    // - 150) / 20 = 2. The range check below drops y 230, which would give row 4.
    const int row = (m.PointerY - 150) / 20;
    if (row >= 0 && row < kChoiceRows) Highlight(row, 2);
  }
  if (!ScreenInputFree()) return;
  // The rectangle must match the panel in DrawChoices. Results 2 and 3 act as the up and down
  // keys.
  const uint8_t arrow = MenuInputDown(kKeyMouse1) ? MenuPanelHitTest(130, 132, 400, 110) : 0;
  const bool wheel_up = MenuInputDown(kKeyWheelUp), wheel_down = MenuInputDown(kKeyWheelDown);
  if ((MenuInputDown(kKeyUp) || wheel_up || arrow == 2) && m.ConnectChoice > 0) {
    // A wheel notch holds input for a shorter time than a key or an arrow, so the wheel steps
    // faster.
    Highlight(m.ConnectChoice - 1, wheel_up ? 1 : 4);
  } else if ((MenuInputDown(kKeyDown) || wheel_down || arrow == 3) && m.ConnectChoice < kChoiceRows - 1) {
    Highlight(m.ConnectChoice + 1, wheel_down ? 1 : 4);
  }
}

// The pointer's place after a proceed by the left button: off the next
// screen's fight button, which a button still held would otherwise press.
constexpr int kPointerAfterProceedX = 510, kPointerAfterProceedY = 400;

// Leaves the choice screen for the way highlighted. The server list and its selection are emptied
// first, so a list shown next does not start with old entries or an old position.
void Proceed(bool by_left_button) {
  auto& m = Menu();
  auto& net = Net();
  // Puts out the button glows, so they do not carry over lit into the next screen.
  for (int i : {kGlowBack, kGlowRight, kGlowMulti1, kGlowMulti2}) m.Glows[static_cast<size_t>(i)].value = 0;
  m.MenuInputDelay = 10;
  MenuActionSound();
  if (by_left_button) WarpPointer(kPointerAfterProceedX, kPointerAfterProceedY);
  net.ServerList.clear();
  net.ServerListTop = 0;
  net.ServerListSel = 0;
  // The default for every choice; the cases for creating a game and for the LAN list replace it,
  // while the lobby and the direct address stay on this screen and change LobbyState instead.
  net.MultiplayerScreen = kScreenChoice;
  switch (m.ConnectChoice) {
    case kChoiceLobby:
      if (!LobbyOpen()) {
        // The state is set before the call, so a state that LobbyConnect may set itself is not
        // overwritten.
        Net().LobbyState = kLobbyConnecting;
        LobbyConnect();
      }
      break;
    case kChoiceCreate:
      net.MultiplayerScreen = kScreenSettings;
      break;
    case kChoiceLan:
      net.MultiplayerScreen = kScreenLanList;
      // The deadline is set before the refresh starts, 10000 ticks from now.
      net.ScanDeadline = GetTickCount() + 10000;
      net.RefreshAllowed = 0;
      RefreshServerList();
      break;
    default:
      Net().LobbyState = kAddressBoxOpen;
      break;
  }
}

// Stays up until OK is clicked, since LobbyState keeps its failed value until then.
void FailurePanel() {
  auto& m = Menu();
  const bool on_ok = DrawMenuPanel("Error connecting to ORBANA...", "OK", 70, 100, 500, 280, 1);
  const std::string ports = "5) Your VRL ports are busy (" + std::to_string(Net().GamePort) + " and 29990).";
  const std::pair<int, std::string> lines[] = {
      {130, "You could not connect to ORBANA."},
      {145, "Please, check following reasons:"},
      {175, "1) Your computer does not have internet connection."},
      {190, "2) You are behind proxy server."},
      {205, "3) Your Firewall blocks connection."},
      {220, "4) Your connection is really slow or server is in lag, "},
      {235, "    try to connect later. "},
      {250, ports},
      {265, "6) Address of ORBANA Server has changed, please"},
      {280, "    see the Vorlane web site for its new address"},
      {295, "    to update your ORBANA address."},
  };
  for (const auto& [y, text] : lines) MenuText(text, 90, y, kFont2b);
  // Renewed in each frame, so input that waits for the delay is held off while the panel shows. OK
  // is tested without the delay, and clearing both the delay and LobbyState brings the choices
  // back at once.
  m.MenuInputDelay = 4;
  if (MenuClicked() && on_ok) {
    MenuActionSound();
    m.MenuInputDelay = 0;
    Net().LobbyState = 0;
  }
}

void AddressPanel(const MultiplayerButtons& buttons) {
  auto& m = Menu();
  auto& box = AddressBox();
  DrawMenuPanel("Direct Connection: Join game", "", 140, 160, 360, 140, 1);
  MenuText("Enter IP address:", 240, 200, kFont2b);
  DrawAddressBox(210, 240, box);
  // Alt fills an empty field with the head of the recent list; text already entered is left alone.
  if (m.MenuInputDelay == 0 && box.text.empty() && MenuInputDown(kKeyAlt) && box.items && !box.items->empty()) {
    box.text = box.items->front();
    m.MenuInputDelay = 2;
    MenuMoveSound();
  }
  // The way by mouse: the next button with the left button held. Enter is handled inside
  // DrawAddressBox.
  if (!ScreenInputFree() || !MenuInputDown(kKeyMouse1) || !buttons.next) return;
  // An address that fails the check does nothing here and is not remembered, so the text stays for
  // correction.
  if (box.text.empty() || !IsValidAddress(box.text)) return;
  AddRecentAddress(box);
  ConsoleExecuteQuiet("connect " + box.text);
  m.MenuInputDelay = 2;
  box.open = 0;
  MenuActionSound();
}

}  // namespace

// Shows one view per frame: a lobby panel, the address panel, or the choices. The early returns
// keep the choice keys from acting underneath a panel.
void ChoiceScreen(const MultiplayerButtons& buttons) {
  if (Net().LobbyState == kLobbyConnecting) {
    LobbyConnectingPanel();
    return;
  }
  if (Net().LobbyState == kLobbyFailed) {
    FailurePanel();
    return;
  }
  if (Net().LobbyState == kAddressBoxOpen) {
    // While a connection is pending the address panel gives way to the one that ConnectOverlays
    // draws.
    if (!Net().ConnectPending) AddressPanel(buttons);
    return;
  }
  DrawChoices();
  ChoiceKeys();
  // Asked anew because ChoiceKeys may just have changed the row and set the input delay.
  if (!ScreenInputFree()) return;
  const bool by_left_button = MenuInputDown(kKeyMouse1) && buttons.next;
  if (MenuInputDown(kKeyEnter) || MenuInputDown(kKeyMouse2) || MenuInputDown(kKeyMouse3) || by_left_button)
    Proceed(by_left_button);
}

}  // namespace vrl
