// A domination match played to its limit by the real program, headless with
// the fixed clock: three points owned from the first second reach the
// domination limit at the clock second the scoring implies.
//
// The match is hosted with a second local test player who stands still; the
// host joins the other team on standard input, so the warm-up (which in team
// games waits for both teams) runs out at tick warmup x 50 = 300.
#include <gtest/gtest.h>

#include <fstream>

#include "run_program.h"
#include "tests/world/map_builder.h"

namespace {

using vrltest::ProgramRun;
using vrltest::TestMap;

ProgramRun PlayTeamMatch(const TestMap& map, const std::string& settings, const std::string& script, int ticks) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  map.WriteTo(home + "/maps/arena.mapa");
  std::ofstream(home + "/autoexec.cfg") << "warmup 6\nsv_testplayer2 1\n" << settings;
  const std::string input = dir / "input.txt";
  std::ofstream(input) << (script.empty() ? "# no input\n" : script);
  return vrltest::RunVrl(dir, home, {"+nosound"},
                         {{"VRL_VIDEO", "null"},
                          {"VRL_FIXED_CLOCK", "1"},
                          {"VRL_SEED", "1"},
                          {"VRL_INPUT_SCRIPT", input},
                          {"VRL_QUIT_AFTER", std::to_string(ticks)}},
                         "join auto\n");
}

int CountPrefix(const ProgramRun& r, const std::string& prefix) {
  int n = 0;
  for (const auto& l : r.Lines()) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}


// Three points stacked over the floor of a shaft, a neutral respawn point
// above them and one far away: the player who spawns over the shaft falls
// through all three points before the first clock second ends. From then
// on his team gains one shown point per clock second, so a domination
// limit of 3 is reached at the third second: 3 x 51 ticks after the
// restart at tick 300.
TEST(VrlTeamModes, OwnedPointsReachTheDominationLimitOnTime) {
  const TestMap map({
      "####################",
      "#..................#",
      "#..................#",
      "#..P...............#",
      "#..O...............#",
      "#..O...............#",
      "#..O...........P...#",
      "####################",
  });
  for (const int ticks : {452, 453}) {
    const ProgramRun r = PlayTeamMatch(map, "domlimit 3\nmap arena domination\n", "", ticks);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const int ended = ticks == 453 ? 1 : 0;
    EXPECT_EQ(r.Count("console: Domlimit hit."), ended) << ticks << "\n" << r.out;
    EXPECT_EQ(CountPrefix(r, "console: Scores (map arena; timelimit 10; domlimit 3; DOM; "), ended) << ticks;
    if (ended) {
      const bool red = r.Has("console: RED domscore: 9      BLUE domscore:  0");
      const bool blue = r.Has("console: RED domscore: 0      BLUE domscore:  9");
      EXPECT_TRUE(red != blue) << r.out;
    }
  }
}

}  // namespace
