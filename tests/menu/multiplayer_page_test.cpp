// The multiplayer page's screens without drawing anything one can see: the
// page change resets the screen, the lists' fight key joins only a checked
// address, a click on a column's title sorts the list and starts it from
// the top, refresh waits for its turn, back from a screen goes where the
// connection row says, and a press on next moves the pointer off the fight
// button that comes in its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/frame/frame_reset.h"
#include "game/frame/frame_state.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_pages.h"
#include "game/menu/menu_state.h"
#include "game/menu/multiplayer_screens.h"
#include "game/net/lan_discovery.h"
#include "game/net/net_state.h"
#include "game/platform/power_timer.h"
#include "game/world/match/world_reset.h"
#include "game/world/ports/world_services.h"

namespace {

using Row = std::vector<std::string>;

std::vector<std::string>& Ran() {
  static std::vector<std::string> lines;
  return lines;
}

struct MultiplayerTest : ::testing::Test {
  void SetUp() override {
    vrl::ResetWorld();
    vrl::ResetFrame();
    vrl::ResetMenuState();
    vrl::ResetNetState();
    Ran().clear();
    vrl::WorldToConsole().ExecuteQuiet = [](const std::string& line) { Ran().push_back(line); };
    vrl::Frame().InMenu = 1;
    vrl::Menu().MenuPage = vrl::kPageMultiplayer;
    vrl::UseFixedClock(true);
  }
  void TearDown() override {
    vrl::UseFixedClock(false);
    vrl::ResetNetState();
    vrl::ResetMenuState();
    vrl::ResetFrame();
    vrl::ResetWorld();
  }
  // One frame of the page with these keys held and the pointer at (x, y).
  static void RunFrame(std::vector<int> keys, int x = 0, int y = 0, bool clicked = false) {
    auto& in = vrl::Frame().DXInput;
    in.Reset();
    for (int k : keys) in.Feed(vrl::InputEvent{.kind = vrl::InputKind::KeyDown, .code = k});
    in.Update();
    auto& m = vrl::Menu();
    m.PointerX = x;
    m.PointerY = y;
    m.MenuInputDelay = 0;
    vrl::Frame().MouseClicked = clicked ? 1 : 0;
    vrl::RecordMenuInput(in, clicked);
    vrl::MultiplayerPage();
  }
};

TEST_F(MultiplayerTest, GoingToThePageShowsTheConnectionChoice) {
  for (uint8_t screen : {vrl::kScreenLobbyList, vrl::kScreenSettings, vrl::kScreenLanList}) {
    vrl::Net().MultiplayerScreen = screen;
    vrl::GoToMenuPage(vrl::kPageMultiplayer);
    EXPECT_EQ(vrl::Net().MultiplayerScreen, vrl::kScreenChoice) << int(screen);
  }
}

TEST_F(MultiplayerTest, FightJoinsTheSelectedRowOnlyAtACheckedAddress) {
  const struct {
    const char* address;
    std::vector<std::string> lines;
  } cases[] = {
      {"10.0.0.7", {"connect 10.0.0.7"}},
      {"10.0.0.300", {}},
      {"10.0.0.7;quit", {}},
      {"gamehost", {}},
  };
  for (const auto& c : cases) {
    Ran().clear();
    auto& net = vrl::Net();
    net.MultiplayerScreen = vrl::kScreenLanList;
    net.ScanDeadline = vrl::GetTickCount() + 10000;
    net.ServerList = {Row{"first", "dm1", "0", "1", "8", "10.0.0.9", "1", "5"},
                      Row{"second", "dm2", "0", "1", "8", c.address, "1", "7"}};
    net.ServerListSel = 1;
    RunFrame({'F'});
    EXPECT_EQ(Ran(), c.lines) << c.address;
  }
  // An empty list: nothing to join.
  Ran().clear();
  vrl::Net().ServerList.clear();
  RunFrame({'F'});
  EXPECT_TRUE(Ran().empty());
}

TEST_F(MultiplayerTest, AClickOnAColumnTitleSortsAndStartsFromTheTop) {
  auto& net = vrl::Net();
  net.MultiplayerScreen = vrl::kScreenLanList;
  net.ScanDeadline = vrl::GetTickCount() + 10000;
  net.ServerList = {Row{"b", "m", "0", "1", "8", "10.0.0.2", "1", "90"},
                    Row{"a", "m", "0", "6", "8", "10.0.0.1", "1", "20"},
                    Row{"c", "m", "0", "3", "8", "10.0.0.3", "1", "50"}};
  net.ServerListSel = 2;
  net.ServerListTop = 1;
  const struct {
    int x;
    std::vector<std::string> hosts;
  } cases[] = {{580, {"a", "c", "b"}},   // Ping: least first
               {400, {"a", "c", "b"}},   // Load: most first
               {20, {"a", "b", "c"}},    // Hostname
               {450, {"a", "b", "c"}}};  // Address
  for (const auto& c : cases) {
    RunFrame({}, c.x, 90, true);
    std::vector<std::string> hosts;
    for (const Row& r : net.ServerList) hosts.push_back(r[vrl::kRowHost]);
    EXPECT_EQ(hosts, c.hosts) << c.x;
    EXPECT_EQ(net.ServerListSel, 0);
    EXPECT_EQ(net.ServerListTop, 0);
    net.ServerListSel = 2;
  }
  // Below the titles nothing is sorted.
  std::reverse(net.ServerList.begin(), net.ServerList.end());
  const auto before = net.ServerList;
  RunFrame({}, 580, 110, true);
  EXPECT_EQ(net.ServerList, before);
}

TEST_F(MultiplayerTest, RefreshWaitsForTheScanAndClearsTheList) {
  auto& net = vrl::Net();
  net.MultiplayerScreen = vrl::kScreenLanList;
  vrl::Menu().ConnectChoice = vrl::kChoiceLan;
  net.ServerList = {Row{"a", "m", "0", "1", "8", "10.0.0.1"}};
  net.RefreshAllowed = 0;
  net.ScanDeadline = vrl::GetTickCount() + 10000;
  RunFrame({'R'});
  EXPECT_EQ(net.ServerList.size(), 1u);  // the scan still runs
  RunFrame({vrl::kKeySpace});            // Space ends it
  EXPECT_EQ(net.RefreshAllowed, 1);
  RunFrame({'R'});
  EXPECT_TRUE(net.ServerList.empty());
  EXPECT_EQ(net.RefreshAllowed, 0);
  EXPECT_EQ(static_cast<int32_t>(net.ScanDeadline - vrl::GetTickCount()), 10000);
}

// Proceeding by a press on next moves the pointer to (510, 400), off the
// place where the next screen's fight button is; Enter and the other
// buttons leave it where it is.
TEST_F(MultiplayerTest, AProceedByTheLeftButtonMovesThePointerOffTheFightButton) {
  constexpr int kOnNextX = 570, kOnNextY = 440;
  const struct {
    int key;
    bool moved;
  } cases[] = {{vrl::kKeyMouse1, true}, {vrl::kKeyEnter, false}, {vrl::kKeyMouse2, false}, {vrl::kKeyMouse3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto& f = vrl::Frame();
    vrl::Net().MultiplayerScreen = vrl::kScreenChoice;
    vrl::Menu().ConnectChoice = vrl::kChoiceCreate;
    f.CursorX = kOnNextX;
    f.CursorY = kOnNextY;
    RunFrame({c.key}, kOnNextX, kOnNextY);
    EXPECT_EQ(vrl::Net().MultiplayerScreen, vrl::kScreenSettings);
    EXPECT_EQ(f.CursorX, c.moved ? 510 : kOnNextX);
    EXPECT_EQ(f.CursorY, c.moved ? 400 : kOnNextY);
  }
}

TEST_F(MultiplayerTest, BackGoesWhereTheConnectionRowSays) {
  const struct {
    uint8_t screen, choice, lobby_state;
    uint8_t screen_after, lobby_after;
  } cases[] = {
      {vrl::kScreenLanList, vrl::kChoiceLan, 0, vrl::kScreenChoice, 0},
      {vrl::kScreenSettings, vrl::kChoiceCreate, 0, vrl::kScreenChoice, 0},
      {vrl::kScreenSettings, vrl::kChoiceLobby, 2, vrl::kScreenLobbyList, 2},
      {vrl::kScreenLobbyList, vrl::kChoiceLobby, 2, vrl::kScreenChoice, 0},
      {vrl::kScreenChoice, vrl::kChoiceAddress, 4, vrl::kScreenChoice, 0},
  };
  for (const auto& c : cases) {
    vrl::Net().MultiplayerScreen = c.screen;
    vrl::Menu().ConnectChoice = c.choice;
    vrl::Net().LobbyState = c.lobby_state;
    RunFrame({vrl::kKeyEsc});
    EXPECT_EQ(vrl::Net().MultiplayerScreen, c.screen_after) << int(c.screen) << " " << int(c.choice);
    EXPECT_EQ(vrl::Net().LobbyState, c.lobby_after) << int(c.screen) << " " << int(c.choice);
    EXPECT_EQ(vrl::Menu().MenuPage, vrl::kPageMultiplayer);
  }
}

}  // namespace
