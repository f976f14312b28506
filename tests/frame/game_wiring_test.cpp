// The links between the frame and the world: the player step's input taken
// from the devices each game frame, and the routines installed in the
// world's tables.
#include "game/frame/game_wiring.h"

#include <gtest/gtest.h>

#include "game/frame/frame_loop.h"
#include "game/frame/frame_services.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/world/game_vars.h"
#include "game/world/player_io.h"
#include "game/world/players.h"
#include "game/world/world_services.h"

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
    *ConsoleInput().ConsoleOpen = 0;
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
    *ConsoleInput().ConsoleOpen = c.console;
    Frame().ChatOpen = c.chat;
    Frame().GameMenuShown = c.menu;
    ReadPlayerControls();
    EXPECT_EQ(ControlFrame().ConsoleOpen, c.console);
    EXPECT_EQ(ControlFrame().ChatOpen, c.chat);
    EXPECT_EQ(ControlFrame().GameMenuShown, c.menu);
  }
}

TEST_F(GameWiring, InstallFillsTheWorldsTables) {
  ResetPlayerIo();
  Services().DrawWorldImage = nullptr;
  WorldSteps() = WorldFrameSteps{};
  InstallGameWiring();
  const auto& h = Hooks();
  EXPECT_NE(h.FireWeapon, nullptr);
  EXPECT_NE(h.FireGauntlet, nullptr);
  EXPECT_NE(h.SpawnSmoke, nullptr);
  EXPECT_NE(WorldSteps().PlayerThink, nullptr);
  EXPECT_NE(WorldSteps().UpdateAimPoint, nullptr);
  EXPECT_NE(Services().DrawWorldImage, nullptr);
  ASSERT_NE(h.NewObjectId, nullptr);
  // Fresh ids are never 0.
  for (int i = 0; i < 200; ++i) EXPECT_NE(h.NewObjectId(), 0);

  // A restart hides the statistics and, with autoshownick, shows names
  // for five seconds.
  ASSERT_NE(h.MapRestarted, nullptr);
  for (uint8_t autoshow : {uint8_t{1}, uint8_t{0}}) {
    Vars().autoshownick = autoshow;
    Hud().ShowStats = 1;
    Hud().ShowNickTimer = 0;
    h.MapRestarted();
    EXPECT_EQ(Hud().ShowStats, 0);
    EXPECT_EQ(Hud().ShowNickTimer, autoshow ? 5 : 0);
  }
  Vars().autoshownick = 1;
}

// The drawing pass places the aim point (crosshair, drawn weapon) from the
// player's position truncated to whole pixels, on the side it faces.
TEST_F(GameWiring, DrawingPassAimPointUsesWholePixels) {
  InstallGameWiring();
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
    WorldSteps().UpdateAimPoint(slot);
    EXPECT_DOUBLE_EQ(p.aimx, c.aimx) << int(c.dir);
    EXPECT_DOUBLE_EQ(p.aimy, 45) << int(c.dir);
  }
  ResetPlayers();
}

}  // namespace
}  // namespace vrl
