// The multiplayer page's server lists, the lobby's and the local
// network's: the rows with their columns, sorting by a click on a column's
// title, the selection, refresh, creating a game (lobby) and joining the
// selected server. An address from the list is checked before it is used.
#include <algorithm>
#include <string>

#include "common/game_math.h"
#include "game/frame/color_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_palette.h"
#include "game/menu/menu_panel.h"
#include "game/menu/menu_state.h"
#include "game/menu/multiplayer_screens.h"
#include "game/net/lan_discovery.h"
#include "game/net/lobby_client.h"
#include "game/net/net_state.h"
#include "game/platform/power_timer.h"
#include "game/world/match/match_end.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

constexpr uint32_t kTitleLit = 0xFF02BBFFu;
constexpr int kVisibleRows = 14, kServerRowTop = 104, kServerRowH = 18;
constexpr uint16_t kNameCut = 150;

struct Column {
  const char* title;
  int x1, x2;  // the title's span
  int field;   // the row field it sorts by
};
constexpr Column kColumns[] = {{"Hostname", 14, 74, kRowHost},     {"Map", 176, 200, kRowMap},
                               {"Type", 339, 368, kRowGameType},   {"Load", 391, 420, kRowPlayers},
                               {"Address", 431, 480, kRowAddress}, {"Ping", 570, 600, kRowPing}};

const std::string& Field(const std::vector<std::string>& row, size_t i) {
  static const std::string kEmpty;
  return i < row.size() ? row[i] : kEmpty;
}

// The type column: the short name of a type 0..9, "?" for anything else.
const char* ShortTypeName(const std::string& field) {
  if (field.size() == 1 && field[0] >= '0' && field[0] <= '9')
    return GameTypeShortName(static_cast<uint8_t>(field[0] - '0'));
  return "?";
}

int RowCount() { return static_cast<int>(Net().ServerList.size()); }

void DrawColumnTitles() {
  DrawMenuPanel("", "", 10, 86, 620, 280, 0);
  for (const Column& c : kColumns) {
    const bool lit = PointerIn(c.x1, 86, c.x2, 98);
    MenuText(c.title, c.x1, 86, kFont2ss, lit ? kTitleLit : kWhite);
  }
}

// A click on a column's title sorts the list by it.
void SortByClickedColumn() {
  auto& m = Menu();
  auto& net = Net();
  if (!MenuClicked() || m.MenuInputDelay != 0) return;
  for (const Column& c : kColumns) {
    if (!PointerIn(c.x1, 86, c.x2, 98)) continue;
    SortServerRows(c.field);
    net.ServerListSel = 0;
    net.ServerListTop = 0;
    m.MenuInputDelay = 5;
    MenuActionSound();
    return;
  }
}

void DrawServerRows() {
  auto& g = Frame().PowerGraph;
  const auto& net = Net();
  for (int i = 0; i < kVisibleRows; ++i) {
    const int n = net.ServerListTop + i;
    if (n < 0 || n >= RowCount()) break;
    const auto& row = net.ServerList[static_cast<size_t>(n)];
    const int y = kServerRowTop + kServerRowH * i;
    if (n == net.ServerListSel) DrawRowGlowBar(15, y, 610, y + kServerRowH, kMenuColour186);
    DrawColorTextLimited(Field(row, kRowHost), 15, y, kFont2b, kNameCut);
    DrawColorTextLimited(Field(row, kRowMap), 175, y, kFont2b, kNameCut);
    MenuText(ShortTypeName(Field(row, kRowGameType)), 340, y, kFont2b);
    MenuText(Field(row, kRowPlayers) + "/" + Field(row, kRowMax), 390, y, kFont2b);
    MenuText(Field(row, kRowAddress), 430, y, kFont2b);
    MenuText(Field(row, kRowPing), 570, y, kFont2b);
  }
  if (RowCount() >= 2)
    g.DrawColored(Img(IMG_GUI), 613, 117 + 212 * net.ServerListSel / (RowCount() - 1), kMenuTint218, 5, kFxAlpha);
}

// Reached from the game-creating connection row: this computer's addresses
// at the screen's top right, and how to go on from here.
void DrawHostNotes() {
  const auto& m = Menu();
  const auto& f = Frame();
  const int right = f.PowerGraph.Width - m.OriginX, top = -m.OriginY;
  const std::string* addresses[] = {&Net().LocalAddressText, &Net().HostAddressText};
  for (int i = 0; i < 2; ++i) {
    const std::string& a = *addresses[i];
    MenuText(a, right - MenuTextWidth(a, kFont2b), top + 20 * i, kFont2b);
  }
  MenuTextCentred("Press REFRESH button to scan for servers at the specified IP adress.", 350, kFont2b, kMenuGrey);
  MenuTextCentred("Press CREATE button to create a game", 365, kFont2b, kMenuGrey);
  if (RowCount() > 0) MenuTextCentred("Press FIGHT to join game", 380, kFont2b, kMenuGrey);
}

void DrawNotes(uint8_t screen) {
  const auto& net = Net();
  auto& f = Frame();
  MenuText("Vorlane Servers:", 15, 50, kFont3);
  if (screen == kScreenLanList && !TickReached(GetTickCount(), net.ScanDeadline)) {
    MenuText("Scanning for servers.", 310, 422, kFont2b);
    MenuText("Press SPACE to stop.", 315, 438, kFont2b, kMenuGrey);
  }
  if (screen == kScreenLobbyList && Textures().LobbyPictureLoaded)
    f.PowerGraph.Draw(Img(IMG_LOBBY), 500, 10, 0, kFxOpaque);
  MenuText(std::to_string(RowCount()) + " server(s) found.", 450, 380, kFont2b, RowCount() > 0 ? kWhite : kMenuGrey);
  // A search that could not go out says why under the list, or the empty
  // list would read as a network without games.
  if (screen == kScreenLanList && !net.LanSearchRefusal.empty()) MenuTextCentred(net.LanSearchRefusal, 400, kFont2b);
  if (Menu().ConnectChoice == kChoiceCreate) DrawHostNotes();
}

void Select(int row, int delay) {
  auto& net = Net();
  if (row == net.ServerListSel) return;
  net.ServerListSel = row;
  MenuMoveSound();
  Menu().MenuInputDelay = delay;
}

void ServerListKeys() {
  auto& m = Menu();
  auto& net = Net();
  if (RowCount() == 0) return;
  const uint8_t arrow = MenuInputDown(kKeyMouse1) ? MenuPanelHitTest(10, 86, 620, 280) : 0;
  const bool wheel_up = MenuInputDown(kKeyWheelUp), wheel_down = MenuInputDown(kKeyWheelDown);
  if (MenuInputDown(kKeyUp) || wheel_up || arrow == 2) {
    if (net.ServerListSel > 0) {
      --net.ServerListSel;
      m.MenuInputDelay = wheel_up ? 1 : 4;
      MenuMoveSound();
      if (net.ServerListSel < net.ServerListTop) net.ServerListTop = net.ServerListSel;
    }
    return;
  }
  if (MenuInputDown(kKeyDown) || wheel_down || arrow == 3) {
    if (net.ServerListSel < RowCount() - 1) {
      ++net.ServerListSel;
      m.MenuInputDelay = wheel_down ? 1 : 4;
      MenuMoveSound();
      if (net.ServerListSel - net.ServerListTop > kVisibleRows - 2) ++net.ServerListTop;
    }
    return;
  }
  if (!MenuInputDown(kKeyMouse1)) return;
  if (RowCount() >= 2 && PointerIn(613, 117, 631, 346)) {
    const int thumb = 117 + 212 * net.ServerListSel / (RowCount() - 1);
    const int step = m.PointerY > thumb + 8 ? 1 : m.PointerY < thumb ? -1 : 0;
    net.ServerListSel = std::clamp(net.ServerListSel + step, 0, RowCount() - 1);
    net.ServerListTop =
        std::clamp(net.ServerListTop, std::max(0, net.ServerListSel - (kVisibleRows - 1)), net.ServerListSel);
    m.MenuInputDelay = 2;
    return;
  }
  if (PointerIn(15, kServerRowTop, 610, 384)) {
    const int i = (m.PointerY - kServerRowTop) / kServerRowH;
    const int row = net.ServerListTop + i;
    if (i < kVisibleRows && row < RowCount()) Select(row, i == 0 ? 2 : 1);
  }
}

void Refresh(uint8_t screen) {
  auto& m = Menu();
  auto& net = Net();
  net.ServerList.clear();
  if (screen == kScreenLanList) net.ScanDeadline = GetTickCount() + 10000;
  net.RefreshAllowed = 0;
  m.MenuInputDelay = 5;
  MenuActionSound();
  if (m.ConnectChoice == kChoiceLobby || m.ConnectChoice == kChoiceLan) RefreshServerList();
}

void Create() {
  auto& m = Menu();
  if (m.ConnectChoice == kChoiceLobby) ConsoleExecuteQuiet("sync 3");
  Net().MultiplayerScreen = kScreenSettings;
  MenuActionSound();
  m.MenuInputDelay = 10;
}

// Joins the selected server; a lobby row that did not answer the ping asks
// the lobby to have that server invite this program.
void Fight() {
  auto& net = Net();
  Menu().MenuInputDelay = 10;
  const int sel = std::clamp(net.ServerListSel, 0, RowCount() - 1);
  const auto& row = net.ServerList[static_cast<size_t>(sel)];
  const std::string address = Field(row, kRowAddress);
  const bool unanswered = Field(row, kRowPing).empty();
  if (!UsableServerAddress(address)) return;
  ConsoleExecuteQuiet("connect " + address);
  if (LobbyOpen() && unanswered) LobbyRequestInvite(address);
  if (NetworkRole() == NetRole::kClient) ControlFrame().AwaitingGameState = 1;
}

}  // namespace

void ServerListScreen(const MultiplayerButtons& buttons) {
  auto& net = Net();
  const uint8_t screen = net.MultiplayerScreen;
  // A search that could not go out has nothing to wait for: the list may
  // be refreshed at once.
  if (screen == kScreenLanList && ((ScreenInputFree() && MenuInputDown(kKeySpace)) ||
                                   TickReached(GetTickCount(), net.ScanDeadline) || !net.LanSearchRefusal.empty())) {
    net.ScanDeadline = 0;
    net.RefreshAllowed = 1;
  }
  DrawColumnTitles();
  DrawNotes(screen);
  DrawServerRows();
  SortByClickedColumn();
  if (!ScreenInputFree()) return;
  const bool press = MenuInputDown(kKeyMouse1);
  if ((press && buttons.refresh) || MenuInputDown('R')) {
    if (net.RefreshAllowed && TickReached(GetTickCount(), net.ScanDeadline)) Refresh(screen);
    return;
  }
  if (screen == kScreenLobbyList && ((press && buttons.create) || MenuInputDown('C'))) {
    Create();
    return;
  }
  if ((press && buttons.fight) || MenuInputDown('F')) {
    if (RowCount() > 0) Fight();
    return;
  }
  ServerListKeys();
}

}  // namespace vrl
