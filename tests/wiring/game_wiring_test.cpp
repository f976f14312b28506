// The program's wiring: the real composition root fills every service
// table except the entries of subsystems not built yet, and each game frame
// hands the devices' state to the player step.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/service_entry.h"
#include "game/botapi/bot_events.h"
#include "game/botapi/bot_frame.h"
#include "game/botapi/bot_loader.h"
#include "game/botapi/bot_routines.h"
#include "game/console/console_exec.h"
#include "game/console/console_reset.h"
#include "game/console/console_services.h"
#include "game/console/console_state.h"
#include "game/console/end_game.h"
#include "game/console/game_commands.h"
#include "game/console/key_binds.h"
#include "game/frame/frame_loop.h"
#include "game/frame/frame_reset.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/player_controls.h"
#include "game/frame/player_draw.h"
#include "game/menu/menu_frame.h"
#include "game/sound/models.h"
#include "game/sound/sound.h"
#include "game/sound/sound_host.h"
#include "game/sound/sound_reset.h"
#include "game/wiring/install_game.h"
#include "game/world/match/world_reset.h"
#include "game/world/players/players.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"

namespace vrl {
namespace {

InputEvent Event(InputKind kind, int code, int dx = 0, int dy = 0) {
  InputEvent e;
  e.kind = kind;
  e.code = code;
  e.dx = dx;
  e.dy = dy;
  return e;
}

class GameWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlayerIo();
    Frame().DXInput.Reset();
    Frame().DXInput.Update();
    Frame().ConsoleOpen = 0;
    Frame().ChatOpen = 0;
    Frame().GameMenuShown = 0;
  }
};

TEST_F(GameWiring, PlayerInputIsThePollOfThisFrame) {
  auto& dev = Frame().DXInput;
  dev.Feed(Event(InputKind::KeyDown, 39));
  dev.Feed(Event(InputKind::ButtonDown, 1));
  dev.Feed(Event(InputKind::Move, 0, 7, -3));
  dev.Feed(Event(InputKind::Wheel, 1));
  dev.Update();
  Frame().FrameTime = 4321;
  ReadPlayerControls();
  const auto& in = PlayerInput();
  EXPECT_EQ(in.keys[39], 1);
  EXPECT_EQ(in.keys[37], 0);
  EXPECT_EQ(in.mouse_buttons[0], 1);
  EXPECT_EQ(in.mouse_buttons[1], 0);
  EXPECT_EQ(in.mouse_dx, 7);
  EXPECT_EQ(in.mouse_dy, -3);
  EXPECT_EQ(in.wheel, 1);
  EXPECT_EQ(ControlFrame().FrameTime, 4321u);
  EXPECT_TRUE(IsInputDown(39));
  EXPECT_TRUE(IsInputDown(250));
  EXPECT_TRUE(IsInputDown(253));

  // The next poll: the key released, no movement, the wheel step over.
  dev.Feed(Event(InputKind::KeyUp, 39));
  dev.Update();
  ReadPlayerControls();
  EXPECT_EQ(in.keys[39], 0);
  EXPECT_EQ(in.mouse_dx, 0);
  EXPECT_EQ(in.wheel, 0);
  EXPECT_EQ(in.mouse_buttons[0], 1);
}

TEST_F(GameWiring, OpenConsoleChatAndMenuFreezeInput) {
  struct Case {
    uint8_t console, chat, menu;
  } cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const Case& c : cases) {
    Frame().ConsoleOpen = c.console;
    Frame().ChatOpen = c.chat;
    Frame().GameMenuShown = c.menu;
    ReadPlayerControls();
    EXPECT_EQ(ControlFrame().ConsoleOpen, c.console);
    EXPECT_EQ(ControlFrame().ChatOpen, c.chat);
    EXPECT_EQ(ControlFrame().GameMenuShown, c.menu);
  }
}

// Every entry the real program leaves empty, with the subsystem it waits
// for. Nothing else may be empty: a built feature that is not wired fails
// here.
struct Waiting {
  const char* entry;
  const char* waits_for;
};
// Every subsystem is built: the list is empty, and every entry must be
// installed.
const std::vector<Waiting> kLeftEmpty = {};

TEST(ProgramWiring, OnlyEntriesOfUnbuiltSubsystemsStayEmpty) {
  ResetWorld();
  ResetSound();
  ResetFrame();
  ResetConsole();
  InstallGame();
  std::set<std::string> empty, all;
  ForEachServiceEntry([&](const ServiceEntryBase& e) {
    all.insert(e.FullName());
    if (!e.Installed()) empty.insert(e.FullName());
  });
  std::set<std::string> expected;
  for (const Waiting& w : kLeftEmpty) {
    EXPECT_TRUE(all.count(w.entry)) << w.entry << " is no entry of any table";
    expected.insert(w.entry);
  }
  for (const std::string& name : empty) EXPECT_TRUE(expected.count(name)) << name << " is left empty by the program";
  for (const std::string& name : expected)
    EXPECT_TRUE(empty.count(name)) << name << " is installed now: take it off the list";
  // Every table of every layer took part.
  for (const char* table : {"WorldToSound", "WorldToFrame", "WorldToConsole", "WorldToMenu", "SoundToFrame",
                            "ConsoleToMenu", "NetPort", "DemoPort", "BotPort"}) {
    bool seen = false;
    for (const std::string& name : all) seen = seen || name.rfind(std::string(table) + ".", 0) == 0;
    EXPECT_TRUE(seen) << table;
  }
}

TEST(ProgramWiring, InstalledEntriesReachTheirLayers) {
  ResetWorldServices();
  InstallGame();
  EXPECT_EQ(WorldToSound().PlaySoundAt, &SoundPlayAt);
  EXPECT_EQ(WorldToSound().AssignPlayerModel, &AssignPlayerModel);
  EXPECT_EQ(WorldToFrame().DrawCorpse, &DrawCorpse);
  EXPECT_EQ(WorldToConsole().Execute, &ConsoleExecuteLine);
  EXPECT_EQ(WorldToConsole().ExecuteQuiet, &ConsoleExecuteLineQuiet);
  // The rules end and restart a game by the console's operations, run
  // quietly as the lines they stand for were.
  EXPECT_EQ(WorldToConsole().EndGame, &EndGameQuietly);
  EXPECT_EQ(WorldToConsole().RestartMatch, &RestartMatchQuietly);
  EXPECT_EQ(ConsoleToMenu().ReturnToMenu, &MenuReturned);
  EXPECT_EQ(ConsoleToMenu().FadeFromBlack, &MenuFadeFromBlack);
  // The plug-in host answers the bot port and adds its words.
  EXPECT_EQ(BotPort().ChatReceived, &BotChatReceived);
  EXPECT_EQ(BotPort().MapChanged, &BotMapChanged);
  EXPECT_EQ(BotPort().RemoveAllPlayers, &BotRemoveAllPlayers);
  EXPECT_EQ(BotPort().NormalizeBotAngle, &NormalizeBotAngle);
  EXPECT_NE(FindConsoleCommand("d_add"), nullptr);
  EXPECT_NE(FindConsoleCommand("bot25mode"), nullptr);
  // The players' controls read the console's action keys.
  EXPECT_EQ(PlayerInput().action_keys, Keys().ActionKeys);

  // A restart hides the statistics and, with autoshownick, shows names
  // for five seconds.
  for (uint8_t autoshow : {uint8_t{1}, uint8_t{0}}) {
    Vars().autoshownick = autoshow;
    Hud().ShowStats = 1;
    Hud().ShowNickTimer = 0;
    WorldToFrame().MapRestarted();
    EXPECT_EQ(Hud().ShowStats, 0);
    EXPECT_EQ(Hud().ShowNickTimer, autoshow ? 5 : 0);
  }
  Vars().autoshownick = 1;

  // The match start leaves the menu and puts the view at 0, 0.
  Frame().InMenu = 1;
  WorldToFrame().SetViewOffset(30, 40);
  int x = 0, y = 0;
  WorldToFrame().GetViewOffset(x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  WorldToFrame().MatchViewReset();
  WorldToFrame().GetViewOffset(x, y);
  EXPECT_EQ(Frame().InMenu, 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// The drawing pass places the aim point (crosshair, drawn weapon) from the
// player's position truncated to whole pixels, on the side it faces.
TEST_F(GameWiring, DrawingPassAimPointUsesWholePixels) {
  ASSERT_TRUE(Frame().PowerGraph.Initialize(VideoBackend::Null));
  ResetPlayers();
  Tplayer t;
  t.objname = "player";
  t.name = "aimer";
  t.health = 100;
  t.x = 100.7;
  t.y = 50.6;
  const int slot = RegisterPlayer(t);
  ASSERT_GE(slot, 0);
  Tplayer& p = *Player(slot);
  struct Case {
    uint8_t dir;
    double aimx;
  } cases[] = {{3, 180}, {1, 180}, {2, 20}, {0, 20}};
  for (const Case& c : cases) {
    p.dir = c.dir;
    p.aim = 0;
    p.x = 100.7;
    p.y = 50.6;
    PlayersStep();
    EXPECT_DOUBLE_EQ(p.aimx, c.aimx) << int(c.dir);
    EXPECT_DOUBLE_EQ(p.aimy, 45) << int(c.dir);
  }
  ResetPlayers();
}

}  // namespace
}  // namespace vrl
