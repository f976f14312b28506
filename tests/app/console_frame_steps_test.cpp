// The drawing steps run through the game's own frame with the null
// renderer: no window, every rule of the drawing still runs.
#include "game/app/frame_timer.h"
#include "game/console/console_draw.h"
#include "game/console/console_typing.h"
#include "tests/console/console_screen_fixture.h"

using namespace vrl;

namespace {

class ConsoleFrameSteps : public vrltest::ConsoleScreenTest {};

TEST_F(ConsoleFrameSteps, NullRendererRunsEveryDrawingStepWithoutAWindow) {
  StartGraph(VideoBackend::Null, 640, 480);
  RegisterTypingCommands();
  ASSERT_EQ(Frame().PowerGraph.Window(), nullptr);
  Frame().InMenu = 0;
  Grid().bricks_x = 120;
  Grid().bricks_y = 120;
  TMapCell& far = Grid().MapCells[110][110];  // far outside the view
  far.code = BRICK_RAILGUN;
  far.itemcell = 1;
  far.countdown = 4;
  TMapCell& pad = Grid().MapCells[2][2];
  pad.code = BRICK_JUMPPAD;
  Tplayer p;
  p.x = 300;
  p.y = 200;
  p.health = 100;
  p.heard = 1;
  MatchFlow().FollowedPlayer = static_cast<uint8_t>(RegisterPlayer(p));
  Frame().ConsoleOpen = 1;
  for (int i = 0; i < 6; ++i) DXTimerTimer();
  EXPECT_EQ(far.countdown, 0);       // the item came back
  EXPECT_EQ(far.animphase, 2 * 15);  // in frame 4, and fades in from frame 5
  EXPECT_EQ(pad.state, 6);           // the on-screen pad animates
  // The view follows the player (who has settled under gravity meanwhile).
  const Tplayer& q = *Player(MatchFlow().FollowedPlayer);
  EXPECT_EQ(Camera().ViewOffsetX, 320 - static_cast<int>(q.x));
  EXPECT_EQ(Camera().ViewOffsetY, 240 - static_cast<int>(q.y));
  EXPECT_NEAR(q.y, 200, 2);
  EXPECT_EQ(ConsoleDraw().ConsoleHeight, 6 * 32);  // the console slides down
  EXPECT_EQ(Camera().CursorShown, 1);
}

}  // namespace
