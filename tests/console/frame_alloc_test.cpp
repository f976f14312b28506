// Drawing a frame allocates nothing once the first frame has run.
#include <cstdlib>
#include <memory>
#include <new>

#include "game/console/console_typing.h"
#include "game/frame/color_text.h"
#include "game/frame/player_draw.h"
#include "tests/common/allocation_counter.h"
#include "tests/console/console_screen_fixture.h"

using namespace vrl;

namespace {

// Draws one busy scene again and again and checks that repeated frames need no heap memory. The
// test fills a grid with bricks, water and items, adds a player, console lines and chat text, then
// sends it all through the drawing calls in one lambda. Two uncounted frames come first, a probe
// shows that the counter works, and the same two frames are then counted.
class FrameAlloc : public vrltest::ConsoleScreenTest {};

TEST_F(FrameAlloc, DrawingAFrameAllocatesNothing) {
  StartGraph(VideoBackend::Null, 640, 480);
  MakeFont(0, 6, 8);
  MakeFont(1, 6, 8);
  MakeFont(2, 6, 8);
  MakeSlot(IMG_BRICKS_T, 32, 16, 128, 8, [](int) { return 0xFF808080u; });
  MakeSlot(IMG_ITEM, 32, 16, 32, 8, [](int) { return 0xFF808080u; });
  MakeSlot(IMG_ENV_WATER, 64, 16, 1, 1, [](int) { return 0xFF0000FFu; });
  MakeSlot(IMG_NUMBERS, 8, 8, 10, 10, [](int) { return 0xFFFFFFFFu; });
  Grid().bricks_x = 40;
  Grid().bricks_y = 40;
  for (int x = 0; x < 40; ++x) {
    Grid().MapCells[x][20].code = 60;
    Grid().MapCells[x][10].code = BRICK_WATER;
    Grid().MapCells[x][5].code = BRICK_SHOTGUN;
    Grid().MapCells[x][5].itemcell = 1;
    Grid().MapCells[x][6].code = BRICK_HEALTH_25;
    Grid().MapCells[x][6].itemcell = 1;
  }
  Vars().gametype = GT_DOMINATION;
  Grid().MapCells[3][3].code = BRICK_DOMINATION_POINT;
  Match().warmupleft = 100;
  Tplayer p;
  p.x = 300;
  p.y = 200;
  p.health = 100;
  p.heard = 1;
  p.weapon = 1;
  p.quad = 5;
  p.dir = 1;
  const int slot = RegisterPlayer(p);
  for (int i = 0; i < 40; ++i) ConsolePrint("^1line ^7" + std::to_string(i));
  Frame().ConsoleOpen = 1;
  Console().ConsoleLine = "^2say ^3hello";
  Frame().ChatOpen = 1;
  ChatBar().ChatText = "chat text";
  auto frame = [&](int cursor) {
    Console().ConsoleCursor = cursor;
    CameraFrameStep();
    DrawWorld();
    DrawPlayer(slot);
    DrawPlayerWeapon(slot);
    DrawLiquids();
    DrawNumber(123, 100, 100, 16, 32, 0xFFFFFFFF);
    DrawCenteredText("^1centred", 50, 1);
    DrawChatLine(40);
    DrawConsole();
  };
  // Both cursor positions run before the count, because each may set up something on first use
  // that would otherwise be charged to the counted frames.
  frame(12);
  frame(4);
  {
    // The counter sees an allocation of this program.
    vrltest::AllocationCounter probe_count;
    // A counter that saw nothing would also report zero below, so one known allocation has to show
    // up as exactly 1 first.
    auto probe = std::make_unique<int>(7);
    ASSERT_EQ(probe_count.Count(), 1u);
  }
  vrltest::AllocationCounter allocations;
  frame(12);  // the cursor at the end of the line
  frame(4);   // and inside it
  EXPECT_EQ(allocations.Count(), 0u);
  // Zero allocations would prove nothing if the frames had drawn nothing.
  EXPECT_GT(Quads(), 100u);
}

}  // namespace
