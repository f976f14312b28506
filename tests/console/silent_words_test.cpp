// The debugging aids and local-game words that print nothing: each changes
// what it names, in a local game, and a local-game word changes nothing in
// a network game.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "game/frame/frame_state.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/state/match_state.h"

namespace vrltest {
namespace {

using Lines = std::vector<std::string>;

class SilentWords : public ConsoleTest {};

int LiveObjectsNamed(const std::string& kind) {
  int n = 0;
  for (int i = 0; i < vrl::kMaxObjects; ++i) {
    const vrl::TMonoSprite* o = vrl::GameObject(i);
    n += o != nullptr && o->dead < vrl::kObjFree && o->objname.Str() == kind;
  }
  return n;
}

TEST_F(SilentWords, EachChangesWhatItNamesInALocalGameOnly) {
  // Two open cells of a 20 x 30 grid; a player to animate.
  auto& g = vrl::Grid();
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y) g.MapCells[x][y].solid = 1;
  g.MapCells[3][4].solid = 0;
  g.MapCells[7][1].solid = 0;
  vrl::Tplayer p{};
  p.name = "runner";
  p.dxid = 7;
  p.animdelay = 9;
  const int slot = vrl::RegisterPlayer(p);
  ASSERT_GE(slot, 0);
  vrl::Frame().DXTimer.SetFPS(50);

  struct Case {
    const char* word;
    std::function<int()> state;  // what the word changes
    int before, after;           // in a local game, without a line
  };
  const std::vector<Case> cases = {
      {"gottago", [&] { return int{vrl::Player(slot)->animdelay}; }, 9, 1},
      {"gorehunger", [] { return LiveObjectsNamed("blood"); }, 0, 2},
      {"slowgame", [] { return vrl::Frame().DXTimer.FPS(); }, 50, 25},
      {"dsj", [] { return int{vrl::Frame().DebugMoveDisplay}; }, 0, 1},
      {"hidep2statusbar", [] { return int{vrl::MatchFlow().StatusBar2Shown}; }, 1, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.state(), c.before) << c.word;
    // A network game: the local-game words change nothing.
    vrl::SetNetworkRole(vrl::NetRole::kServer);
    EXPECT_EQ(Say(c.word), Lines{}) << c.word;
    const bool local_only = std::string(c.word) != "dsj" && std::string(c.word) != "hidep2statusbar";
    EXPECT_EQ(c.state(), local_only ? c.before : c.after) << c.word;
    vrl::SetNetworkRole(vrl::NetRole::kLocal);
    EXPECT_EQ(Say(c.word), Lines{}) << c.word;
    EXPECT_EQ(c.state(), c.after) << c.word;
  }
  // slowgame again: back to 50 frames a second.
  Say("slowgame");
  EXPECT_EQ(vrl::Frame().DXTimer.FPS(), 50);
}

}  // namespace
}  // namespace vrltest
