// Team modes played to their limits by the real program, headless with the
// fixed clock: a flag taken by walking over the enemy base and captured at
// the own base ends the match at the capture limit; three domination points
// owned from the first second reach the domination limit at the clock
// second the scoring implies.
//
// Both matches are hosted with a second local test player who stands still;
// the host joins the other team on standard input, so the warm-up (which in
// team games waits for both teams) runs out at tick warmup x 50 = 300.
#include <gtest/gtest.h>

#include <fstream>

#include "bmp_pixels.h"
#include "run_program.h"
#include "tests/world/map/map_builder.h"

namespace {

using vrltest::ProgramRun;
using vrltest::TestMap;

// Plays in the given folder (its base directory keeps the captured frames).
ProgramRun PlayTeamMatchIn(const vrltest::TempDir& dir, const TestMap& map, const std::string& settings,
                           const std::string& script, int ticks, const std::string& video = "null",
                           const std::string& console = "") {
  const std::string home = vrltest::CopyBase(dir);
  map.WriteTo(home + "/maps/arena.mapa");
  std::ofstream(home + "/autoexec.cfg") << "warmup 6\nsv_testplayer2 1\n" << settings;
  const std::string input = dir / "input.txt";
  std::ofstream(input) << (script.empty() ? "# no input\n" : script);
  return vrltest::RunVrl(dir, home, {"+nosound"},
                         {{"VRL_VIDEO", video},
                          {"VRL_FIXED_CLOCK", "1"},
                          {"VRL_SEED", "1"},
                          {"VRL_INPUT_SCRIPT", input},
                          {"VRL_QUIT_AFTER", std::to_string(ticks)}},
                         "join auto\n" + console);
}

ProgramRun PlayTeamMatch(const TestMap& map, const std::string& settings, const std::string& script, int ticks) {
  vrltest::TempDir dir;
  return PlayTeamMatchIn(dir, map, settings, script, ticks);
}

int TeamModesCountPrefix(const ProgramRun& r, const std::string& prefix) {
  int n = 0;
  for (const auto& l : r.Lines()) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// The red team's base and spawn at the left end, the blue team's at the
// right end. Whichever team the host is on, walking left, right and left
// again takes the enemy flag and brings it home.
TEST(VrlTeamModes, CapturedFlagEndsTheMatchAtTheCaptureLimit) {
  const TestMap map({
      "####################",
      "#..................#",
      "#..................#",
      "#..................#",
      "#r.R.....P.....B.b.#",
      "####################",
  });
  const std::string walk =
      "310 key down leftarrow\n600 key up leftarrow\n"
      "601 key down rightarrow\n900 key up rightarrow\n"
      "901 key down leftarrow\n1200 key up leftarrow\n";
  const ProgramRun r = PlayTeamMatch(map, "capturelimit 1\nmap arena ctf\n", walk, 1250);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.Count("console: You got the ENEMY flag! Return to base."), 1) << r.out;
  EXPECT_EQ(r.Count("console: You captured ENEMY flag!"), 1) << r.out;
  EXPECT_EQ(r.Count("console: Capturelimit hit."), 1) << r.out;
  EXPECT_EQ(TeamModesCountPrefix(r, "console: Scores (map arena; timelimit 10; capturelimit 1; CTF; "), 1) << r.out;
  const bool red = r.Has("console: RED captures: 1      BLUE captures:  0");
  const bool blue = r.Has("console: RED captures: 0      BLUE captures:  1");
  EXPECT_TRUE(red != blue) << r.out;
  // The deciding capture's five frags are in the final scores.
  EXPECT_TRUE(r.Has("console: player    : 5 frags.")) << r.out;
}

// Three domination points stacked over the floor of a shaft under a respawn
// point, and a second respawn point far away.
TestMap ShaftWithThreePoints() {
  return TestMap({
      "####################",
      "#..................#",
      "#..................#",
      "#..P...............#",
      "#..O...............#",
      "#..O...............#",
      "#..O...........P...#",
      "####################",
  });
}

// Three points stacked over the floor of a shaft, a neutral respawn point
// above them and one far away: the player who spawns over the shaft falls
// through all three points before the first clock second ends. From then
// on his team gains one shown point per clock second, so a domination
// limit of 3 is reached at the third second: 3 x 51 ticks after the
// restart at tick 300.
TEST(VrlTeamModes, OwnedPointsReachTheDominationLimitOnTime) {
  const TestMap map = ShaftWithThreePoints();
  for (const int ticks : {452, 453}) {
    const ProgramRun r = PlayTeamMatch(map, "domlimit 3\nmap arena domination\n", "", ticks);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const int ended = ticks == 453 ? 1 : 0;
    EXPECT_EQ(r.Count("console: Domlimit hit."), ended) << ticks << "\n" << r.out;
    EXPECT_EQ(TeamModesCountPrefix(r, "console: Scores (map arena; timelimit 10; domlimit 3; DOM; "), ended) << ticks;
    if (ended) {
      const bool red = r.Has("console: RED domscore: 9      BLUE domscore:  0");
      const bool blue = r.Has("console: RED domscore: 0      BLUE domscore:  9");
      EXPECT_TRUE(red != blue) << r.out;
    }
  }
}

// Three points stacked over the floor of a shaft: the player who spawns over
// them owns all three from the first clock second. With the frag bar off the
// lead announcer does not run each second, so the HUD's point icons keep the
// "nobody" colour until the console word "score" runs it once. Two runs that
// differ only by that word capture the same frame: the pictures differ, and
// only where the point icons are drawn (left edge, from y 32 down).
TEST(VrlTeamModes, ScoreBringsThePointDisplayUpToDate) {
  const TestMap map = ShaftWithThreePoints();
  vrltest::Frame24 frames[2];
  for (int with_score = 0; with_score < 2; ++with_score) {
    vrltest::TempDir dir;
    std::string script = "420 key down f7\n421 key up f7\n423 key down f7\n424 key up f7\n";
    if (with_score) script = "400 key down f6\n401 key up f6\n" + script;
    const ProgramRun r = PlayTeamMatchIn(dir, map, "drawfragbar 0\ncl_avimode 1\nmap arena domination\n", script, 430,
                                         "soft", "bind f6 score\nbind f7 cl_avidemo\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    ASSERT_TRUE(vrltest::LoadBmp24((dir / "basevrl") + "/0000.bmp", frames[with_score])) << r.out;
  }
  ASSERT_EQ(frames[0].w, frames[1].w);
  ASSERT_EQ(frames[0].h, frames[1].h);
  int inside = 0, outside = 0;
  for (int y = 0; y < frames[0].h; ++y)
    for (int x = 0; x < frames[0].w; ++x) {
      if (frames[0].At(x, y) == frames[1].At(x, y)) continue;
      (x < 64 && y >= 32 && y < 200 ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 300);
  EXPECT_EQ(outside, 0);
}

}  // namespace
