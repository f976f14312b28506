// Matches played to their end by the real program, headless with the fixed
// clock: the warm-up counts down and restarts the map, frags then count and
// reach the frag limit, the time limit ends the match at its tick (or sudden
// death and overtime take over on a tie), the end prints the scores and the
// statistics, and frame capture keeps every second frame.
//
// The tick arithmetic: the map starts before the first tick with
// warmupleft = warmup x 50; tick n counts it down from warmup x 50 - n + 1,
// so the tick that finds 1 (tick warmup x 50) restarts the map and zeroes
// the clock. A clock second lasts 51 ticks, so minute m of play is reached
// m x 60 x 51 ticks after the restart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "run_program.h"
#include "tests/world/map/map_builder.h"

namespace {

using vrltest::ProgramRun;
using vrltest::TestMap;

// A corridor with a neutral respawn point at each end.
TestMap Corridor() {
  return TestMap({
      "####################",
      "#..................#",
      "#..................#",
      "#..................#",
      "#.P..............P.#",
      "####################",
  });
}

struct MatchSetup {
  TestMap map = Corridor();
  std::string autoexec;    // console lines run at start-up
  std::string script;      // scripted input
  std::string stdin_text;  // console lines typed on standard input
  std::string video = "null";
  int ticks = 0;
  // The map starts from the command line unless the start-up lines start it.
  std::vector<std::string> args = {"+nosound", "+map", "arena"};
};

MatchSetup MatchWith(const std::string& autoexec, int ticks, const std::string& script = "") {
  MatchSetup s;
  s.autoexec = autoexec;
  s.ticks = ticks;
  s.script = script;
  return s;
}

struct MatchRun {
  ProgramRun run;
  std::string home;
  vrltest::TempDir dir;
};

void Play(const MatchSetup& s, MatchRun& r) {
  r.home = vrltest::CopyBase(r.dir);
  s.map.WriteTo(r.home + "/maps/arena.mapa");
  std::ofstream(r.home + "/autoexec.cfg") << s.autoexec;
  const std::string script = r.dir / "input.txt";
  std::ofstream(script) << (s.script.empty() ? "# no input\n" : s.script);
  r.run = vrltest::RunVrl(r.dir, r.home, s.args,
                          {{"VRL_VIDEO", s.video},
                           {"VRL_FIXED_CLOCK", "1"},
                           {"VRL_SEED", "1"},
                           {"VRL_INPUT_SCRIPT", script},
                           {"VRL_QUIT_AFTER", std::to_string(s.ticks)}},
                          s.stdin_text);
}

// Fire the machine gun to the left, then to the right, from tick `from` on:
// the opponent stands at one end of the corridor or the other.
std::string FireBothWays(int from) {
  const auto t = [&](int d) { return std::to_string(from + d); };
  return t(0) + " key down leftarrow\n" + t(4) + " key up leftarrow\n" + t(5) + " button down 1\n" + t(200) +
         " button up 1\n" + t(201) + " key down rightarrow\n" + t(205) + " key up rightarrow\n" + t(206) +
         " button down 1\n" + t(400) + " button up 1\n";
}

int MatchRulesCountPrefix(const ProgramRun& r, const std::string& prefix) {
  int n = 0;
  for (const auto& l : r.Lines()) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

TEST(VrlMatchRules, WarmupRestartsTheMapAfterItsTicks) {
  for (const int ticks : {149, 150}) {
    MatchRun r;
    Play(MatchWith("warmup 3\n", ticks), r);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    // The map start prints one restart line, the end of the warm-up a second.
    EXPECT_EQ(r.run.Count("console: Map reborned (test map)"), ticks == 150 ? 2 : 1) << ticks << "\n" << r.run.out;
  }
}

// After the warm-up the machine gun fires and a kill counts: the frag limit
// of 1 ends the match with the scores and the statistics as worded.
TEST(VrlMatchRules, FragsCountAfterWarmupAndTheFragLimitEndsTheMatch) {
  MatchRun r;
  Play(MatchWith("warmup 3\nfraglimit 1\nsv_testplayer2 1\n", 600, FireBothWays(160)), r);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  EXPECT_EQ(r.run.Count("console: fraglimit hit."), 1) << r.run.out;
  EXPECT_EQ(MatchRulesCountPrefix(r.run, "console: Scores (map arena; timelimit 10; fraglimit 1; DM; "), 1)
      << r.run.out;
  EXPECT_TRUE(r.run.Has("console: player    : 1 frags.")) << r.run.out;
  EXPECT_TRUE(r.run.Has("console: player2    : 0 frags.")) << r.run.out;
  EXPECT_TRUE(r.run.Has("console: Stats for: player")) << r.run.out;
  EXPECT_TRUE(r.run.Has("console: Kills: 1     Deaths: 0     Suicides: 0     Frags: 1")) << r.run.out;
  EXPECT_TRUE(r.run.Has("console: Kills: 0     Deaths: 1     Suicides: 0     Frags: 0")) << r.run.out;
  // The machine-gun line: hits, shots and the accuracy rounded halves to
  // even.
  bool shooter_line = false;
  for (const auto& l : r.run.Lines()) {
    int hits = 0, shots = 0, pct = 0, end = 0;
    if (std::sscanf(l.c_str(), "console: Machinegun:   %d/%d     %d%%%n", &hits, &shots, &pct, &end) != 3 ||
        end != static_cast<int>(l.size()))
      continue;
    if (shots == 0) {
      EXPECT_EQ(pct, 0);
      continue;
    }
    shooter_line = true;
    EXPECT_GT(hits, 0);
    EXPECT_EQ(pct, static_cast<int>(std::nearbyint(100.0 * hits / shots))) << l;
  }
  EXPECT_TRUE(shooter_line) << r.run.out;
  // The header ends with the date and time.
  for (const auto& l : r.run.Lines())
    if (l.rfind("console: Scores (", 0) == 0) {
      EXPECT_EQ(l.substr(l.size() - 2), "):");
    }
}

// The same fire during a warm-up that never ends hurts nobody's score.
TEST(VrlMatchRules, NothingCountsDuringWarmup) {
  MatchRun r;
  Play(MatchWith("warmup 30\nfraglimit 1\nsv_testplayer2 1\n", 500, FireBothWays(20)), r);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  EXPECT_EQ(r.run.Count("console: fraglimit hit."), 0) << r.run.out;
  EXPECT_EQ(MatchRulesCountPrefix(r.run, "console: Scores"), 0) << r.run.out;
}

TEST(VrlMatchRules, TimeLimitEndsTheMatchAtItsTick) {
  // warmup 3: restart at tick 150; one minute later: 150 + 3060.
  for (const int ticks : {3209, 3210}) {
    MatchRun r;
    Play(MatchWith("warmup 3\ntimelimit 1\n", ticks), r);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    const int expected = ticks == 3210 ? 1 : 0;
    EXPECT_EQ(r.run.Count("console: timelimit hit."), expected) << ticks << "\n" << r.run.out;
    EXPECT_EQ(MatchRulesCountPrefix(r.run, "console: Scores (map arena; timelimit 1; DM; "), expected) << ticks;
    EXPECT_EQ(r.run.Count("console: Stats for: player"), expected) << ticks;
  }
}

// A tied deathmatch at the limit runs on in sudden death; the next kill
// ends it.
TEST(VrlMatchRules, TiedDeathmatchGoesToSuddenDeath) {
  MatchRun r;
  Play(MatchWith("warmup 3\ntimelimit 1\nsv_testplayer2 1\n", 3700, FireBothWays(3230)), r);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  EXPECT_EQ(r.run.Count("console: timelimit hit."), 0) << r.run.out;
  EXPECT_EQ(r.run.Count("console: sudden death hit."), 1) << r.run.out;
  EXPECT_EQ(MatchRulesCountPrefix(r.run, "console: Scores (map arena; timelimit 1; DM; "), 1) << r.run.out;
}

// A tied team game gets overtime while sv_overtime has minutes; without
// them it ends in a tie at the limit. warmup 6 leaves time to join a team.
TEST(VrlMatchRules, TiedTeamGameGetsOvertimeAsConfigured) {
  for (const int minutes : {5, 0}) {
    MatchRun r;
    MatchSetup s = MatchWith(
        "warmup 6\ntimelimit 1\nsv_testplayer2 1\nsv_overtime " + std::to_string(minutes) + "\nmap arena teamplay\n",
        3500);
    s.stdin_text = "join auto\n";
    s.args = {"+nosound"};
    Play(s, r);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    EXPECT_EQ(r.run.Count("console: Overtime +5 minutes"), minutes == 5 ? 1 : 0) << minutes << "\n" << r.run.out;
    EXPECT_EQ(r.run.Count("console: timelimit hit."), minutes == 5 ? 0 : 1) << minutes << "\n" << r.run.out;
  }
}

TEST(VrlMatchRules, FrameCaptureKeepsEverySecondClockFrame) {
  MatchRun r;
  MatchSetup s = MatchWith("warmup 30\ncl_avidemo\n", 102);
  s.video = "soft";
  Play(s, r);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(r.home)) files += e.path().extension() == ".jpg" ? 1 : 0;
  // Two clock seconds of 51 frames: 26 frames each (0, 2, ..., 50).
  EXPECT_EQ(files, 52);
}

}  // namespace
