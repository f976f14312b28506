// The hot keys of the main window, driven by injected key events.
#include "game/app/hot_keys.h"

#include <string>
#include <vector>

#include "common/key_codes.h"
#include "game/app/window_events.h"
#include "game/console/console_services.h"
#include "game/console/key_binds.h"
#include "game/menu/menu_state.h"
#include "tests/app/app_fixture.h"

namespace {

using namespace vrl;

std::vector<std::string>& KeyRuns() {
  static std::vector<std::string> r;
  return r;
}
std::vector<int>& KeyBinds() {
  static std::vector<int> b;
  return b;
}

class HotKeys : public vrltest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    KeyRuns().clear();
    KeyBinds().clear();
    // What the in-game menus run: the join lines, a restart of the match
    // (the map restarted) and the end of the game (the menu back).
    RegisterConsoleCommand("join", [](const ConsoleLine& l) { KeyRuns().push_back(l.work); });
    WorldToFrame().MapRestarted = [] { KeyRuns().push_back("restart"); };
    ConsoleToMenu().ReturnToMenu = [] { KeyRuns().push_back("disconnect"); };
    // Every key is bound to a line that tells which key ran it.
    RegisterConsoleCommand("probe", [](const ConsoleLine& l) { KeyBinds().push_back(std::stoi(l.word1)); });
    for (int code = 1; code < kKeyCodeCount; ++code) Keys().KeyBinds[code] = "probe " + std::to_string(code);
    Frame().InMenu = 0;
    Frame().DXTimer.MayProcess = true;
    ASSERT_TRUE(Frame().PowerGraph.Initialize(VideoBackend::Null));
  }
  // A key pressed and released through the window's event handler.
  static void Press(int key, int modifier = 0) {
    InputEvent e;
    if (modifier) {
      e.kind = InputKind::KeyDown;
      e.code = modifier;
      HandleInputEvent(e);
    }
    e.kind = InputKind::KeyDown;
    e.code = key;
    HandleInputEvent(e);
    e.kind = InputKind::KeyUp;
    HandleInputEvent(e);
    if (modifier) {
      e.code = modifier;
      HandleInputEvent(e);
    }
  }
};

TEST_F(HotKeys, DemoSpeedSteps) {
  Match().DemoPlaying = 1;
  const struct {
    int before, key, after, rate;
  } cases[] = {{20, kKeyNumPlus, 22, 74}, {39, kKeyNumPlus, 40, 110}, {40, kKeyNumPlus, 40, 110},
               {1, kKeyNumMinus, 0, 30},  {20, kKeyNumMinus, 18, 48}, {23, kKeyNumMinus, 21, 72}};
  for (const auto& c : cases) {
    Vars().speeddemo = static_cast<uint8_t>(c.before);
    Press(c.key);
    EXPECT_EQ(Vars().speeddemo, c.after) << c.before;
    EXPECT_EQ(Frame().DXTimer.FPS(), c.rate) << c.before;
    EXPECT_EQ(LastPrinted(), "\"speeddemo\" is set to \"" + std::to_string(c.after) + "\"");
  }
  EXPECT_EQ(DemoSpeedRate(20), 50);
  // Without a demo the keys do nothing.
  Match().DemoPlaying = 0;
  Vars().speeddemo = 20;
  Press(kKeyNumPlus);
  EXPECT_EQ(Vars().speeddemo, 20);
}

TEST_F(HotKeys, PauseOnlyInALocalGame) {
  Press(kKeyPause);
  EXPECT_FALSE(Frame().DXTimer.MayProcess);
  Press(kKeyPause);
  EXPECT_TRUE(Frame().DXTimer.MayProcess);
  SetNetworkRole(NetRole::kServer);
  Press(kKeyPause);
  EXPECT_TRUE(Frame().DXTimer.MayProcess);
}

TEST_F(HotKeys, ConsoleKeysToggleTheConsole) {
  for (int key : {kKeyConsole1, kKeyConsole2}) {
    Frame().ChatOpen = 1;
    Press(key);
    EXPECT_EQ(Frame().ConsoleOpen, 1);
    EXPECT_EQ(Frame().ChatOpen, 0);
    Console().ConsoleLine = "typed";
    Console().CommandHistoryIndex = 2;
    Press(key);
    EXPECT_EQ(Frame().ConsoleOpen, 0);
    EXPECT_EQ(Console().ConsoleLine, "");
    EXPECT_EQ(Console().CommandHistoryIndex, 0);
  }
  Frame().MenuEditActive = 1;
  Press(kKeyConsole1);
  EXPECT_EQ(Frame().ConsoleOpen, 0);
}

TEST_F(HotKeys, HistoryKeysInTheOpenConsole) {
  Frame().ConsoleOpen = 1;
  Press(kKeyUp);  // only the empty entry
  EXPECT_EQ(Console().ConsoleLine, "");
  EXPECT_EQ(Console().CommandHistoryIndex, 0);
  Console().CommandHistory = {"", "newest", "older"};
  Press(kKeyUp);
  EXPECT_EQ(Console().ConsoleLine, "newest");
  EXPECT_EQ(Console().ConsoleCursor, 6);
  Press(kKeyUp);
  Press(kKeyUp);
  EXPECT_EQ(Console().ConsoleLine, "older");
  EXPECT_EQ(Console().CommandHistoryIndex, 2);
  Press(kKeyDown);
  EXPECT_EQ(Console().ConsoleLine, "newest");
  Press(kKeyEnter);
  EXPECT_EQ(Console().CommandHistoryIndex, 0);
  EXPECT_TRUE(KeyBinds().empty());  // no bind while the console is open
}

TEST_F(HotKeys, EscClosesTheChatBeforeTheMenuOpens) {
  Frame().ChatOpen = 1;
  Press(kKeyEsc);
  EXPECT_EQ(Frame().ChatOpen, 0);
  EXPECT_EQ(Frame().GameMenuShown, 0);
  Press(kKeyEsc);
  EXPECT_EQ(Frame().GameMenuShown, 1);
  Press(kKeyEsc);
  EXPECT_EQ(Frame().GameMenuShown, 0);
  Frame().InMenu = 1;
  Press(kKeyEsc);
  EXPECT_EQ(Frame().GameMenuShown, 0);
}

TEST_F(HotKeys, InGameMenuRows) {
  Tplayer me;
  ASSERT_EQ(RegisterPlayer(me), 0);  // a game to restart
  Frame().FrameTime = 1000;
  Frame().GameMenuShown = 1;
  Press(kKeyDown);
  Press(kKeyDown);
  Press(kKeyDown);  // three rows: stops at 2
  EXPECT_EQ(Frame().GameMenuRow, 2);
  Press(kKeyUp);
  Press(kKeyEnter);
  EXPECT_EQ(KeyRuns(), std::vector<std::string>{"restart"});
  EXPECT_EQ(Frame().GameMenuShown, 0);
  EXPECT_EQ(Frame().KeyLockUntil, 1500u);
  // Four rows when the team may change; row 1 opens the join choice. The
  // Enter locks the keys here too, so its bind (the chat line) stays shut.
  Vars().gametype = GT_TEAMPLAY;
  Frame().FrameTime = 3000;
  for (int row = 0; row < 4; ++row) {
    Frame().GameMenuShown = 1;
    Frame().GameMenuRow = static_cast<uint8_t>(row);
    Frame().KeyLockUntil = 0;
    ControlFrame().TeamMenuShown = 0;
    Press(kKeyEnter);
    EXPECT_EQ(ControlFrame().TeamMenuShown, row == 1 ? 1 : 0) << row;
    EXPECT_EQ(Frame().GameMenuShown, 0) << row;
    EXPECT_EQ(Frame().KeyLockUntil, 3500u) << row;
  }
  EXPECT_EQ(KeyRuns(), (std::vector<std::string>{"restart", "restart", "disconnect"}));
}

TEST_F(HotKeys, JoinChoiceOverlay) {
  Frame().FrameTime = 200;
  ControlFrame().TeamMenuShown = 1;
  Press(kKeyDown);
  EXPECT_EQ(Frame().GameMenuRow, 1);
  Press(kKeyEnter);
  EXPECT_EQ(KeyRuns(), std::vector<std::string>{"join red"});
  EXPECT_EQ(Frame().KeyLockUntil, 700u);
}

TEST_F(HotKeys, BoundCommandRunsOutsideMenuAndConsole) {
  Press('F');
  EXPECT_EQ(KeyBinds(), std::vector<int>{'F'});
  Frame().ChatOpen = 1;
  Press('G');  // chat open: only Enter runs its bind
  Press(kKeyEnter);
  EXPECT_EQ(KeyBinds(), (std::vector<int>{'F', kKeyEnter}));
  Frame().ChatOpen = 0;
  Frame().InMenu = 1;
  Press('H');
  EXPECT_EQ(KeyBinds().size(), 2u);
}

TEST_F(HotKeys, ModifierReleasesUseTheGenericCode) {
  Press(kKeyLShift);
  ASSERT_EQ(KeyBinds().size(), 1u);
  EXPECT_EQ(KeyBinds()[0], kKeyShift);
}

TEST_F(HotKeys, AltEnterRebuildsTheRendererAndStillRunsEnter) {
  Frame().PowerGraph.Windowed = true;
  const auto inits = Frame().PowerGraph.Counts().initializes;
  Press(kKeyEnter, kKeyLAlt);
  EXPECT_FALSE(Frame().PowerGraph.Windowed);
  EXPECT_EQ(Frame().PowerGraph.Counts().initializes, inits + 1);
  EXPECT_TRUE(Frame().PowerGraph.IsInitialized());
  // Enter's bind ran too (after the Alt release, Alt's own).
  ASSERT_GE(KeyBinds().size(), 1u);
  EXPECT_EQ(KeyBinds()[0], kKeyEnter);
}

TEST_F(HotKeys, CtrlDeleteDeletesTheSelectedDemo) {
  // The demos page asks first before it deletes the selected demo.
  Frame().InMenu = 1;
  Menu().MenuPage = kPageDemos;
  Menu().DemoBrowser.List = {"old.vdm"};
  Press(kKeyDelete);
  EXPECT_EQ(Menu().ConfirmDelete, 0);
  Press(kKeyDelete, kKeyRCtrl);
  EXPECT_EQ(Menu().ConfirmDelete, 1);
  EXPECT_EQ(Menu().ConfirmDeleteName, "old.vdm");
}

}  // namespace
