// The frame's pick-up step: the slot order is drawn every frame, so two
// players reaching one item in the same frame get it with equal chances.
#include <gtest/gtest.h>

#include "common/game_math.h"
#include "common/map_file.h"
#include "game/frame/frame_loop.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/match/world_reset.h"
#include "game/world/players/players.h"

namespace {

vrl::Tplayer& StandOn(int column, int row) {
  vrl::Tplayer p;
  p.objname = "player";
  p.health = 100;
  p.x = column * 32 + 16;
  p.y = row * 16 - 15;  // feet in the row
  return *vrl::Player(vrl::RegisterPlayer(p));
}

TEST(ItemPickupOrder, TwoPlayersOnOneItemGetItInARandomOrder) {
  int first_slot_wins = 0, second_slot_wins = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    vrl::ResetWorld();
    vrl::MatchFlow().GameSeconds = 1;
    auto& g = vrl::Grid();
    g.bricks_x = g.bricks_y = 12;
    vrl::TMapCell& cell = g.MapCells[5][7];
    cell.code = vrl::BRICK_YELLOW_ARMOR;
    cell.itemcell = 1;
    vrl::Tplayer& a = StandOn(5, 7);
    vrl::Tplayer& b = StandOn(5, 7);
    vrl::SetRandomSeed(seed);
    vrl::ItemPickupStep();
    ASSERT_EQ(a.armor + b.armor, 50);
    (a.armor ? first_slot_wins : second_slot_wins)++;
  }
  vrl::ResetWorld();
  EXPECT_GT(first_slot_wins, 0);
  EXPECT_GT(second_slot_wins, 0);
}

}  // namespace
