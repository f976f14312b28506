// Warm-up, time warnings, the time limit with overtime and sudden death,
// and the server's map change after the end of a match.
#include "game/frame/match_flow.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame_fixture.h"
#include "game/frame/match_clock.h"
#include "game/frame/overlays.h"
#include "game/protocol/sounds.h"
#include "game/world/match/match_end.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"

namespace {

using namespace vrl;

// What the game sent out through its ports during a test: sounds asked for, messages to all
// clients, quiet console lines and match restarts. SetUp points the ports at lambdas that append
// here, so a test checks effects without a sound device or a network.
struct FlowLog {
  std::vector<int> sounds;
  std::vector<std::vector<uint8_t>> to_all;
  std::vector<std::string> quiet;
  int restarts = 0;  // the console's RestartMatch
  std::vector<uint8_t> ends;
};
// One log for the whole program, held in a function static so that the port lambdas reach it
// without capturing the fixture. It outlives each test, which is why SetUp assigns a fresh FlowLog
// to it.
FlowLog& Flow() {
  static FlowLog log;
  return log;
}

class MatchFlowTest : public vrltest::FrameTest {
 protected:
  // Some tests call this again in their middle to begin the next case, so it must work more than
  // once. Roles, variables and players a case needs are set after it, not before.
  void SetUp() override {
    FrameTest::SetUp();
    Flow() = FlowLog{};
    ResetMatchEnd();
    WorldToSound().PlaySoundAt = [](int id, double, double) { Flow().sounds.push_back(id); };
    NetPort().SendToAll = [](const uint8_t* m, size_t n, bool) { Flow().to_all.emplace_back(m, m + n); };
    WorldToConsole().ExecuteQuiet = [](const std::string& l) { Flow().quiet.push_back(l); };
    WorldToConsole().RestartMatch = [] { ++Flow().restarts; };
    Vars().drawfragbar = 0;
  }
  // The default team 2 is neither of the two playing teams; team tests pass 0 or 1. The result
  // points at the registered player, not at the local t, so a test can go on changing its frags or
  // team.
  static Tplayer* Add(int32_t frags, uint8_t team = 2) {
    Tplayer t;
    t.name = "p";
    t.frags = frags;
    t.team = team;
    t.health = 100;
    t.air = 250;
    return Player(RegisterPlayer(t));
  }
  // One frame of the steps here, in the frame's order.
  static void Frame1() {
    // The clock moves before the warnings and the time limit look at it, so a second that begins
    // in this frame is acted on in the same frame. Tests that start one frame short of a limit
    // count on that.
    ServerMatchDuties();
    MatchClockFrame();
    TimeWarnings();
    TimeLimitFrame();
    DrawStartHint();
    WarmupFrame();
    DrawMatchBanners();
  }
  // Compares whole lines, colour codes included, so a longer line that merely contains the text
  // does not count.
  static bool Printed(const std::string& line) {
    for (size_t i = 0; i < ConsoleHistorySize(); ++i)
      if (ConsoleHistoryLine(i) == line) return true;
    return false;
  }
  // rfind with position 0 can match only at the start of the line, which makes this a prefix test;
  // whatever follows the two words is ignored.
  static bool WasRestarted() {
    for (size_t i = 0; i < ConsoleHistorySize(); ++i)
      if (ConsoleHistoryLine(i).rfind("Map reborned", 0) == 0) return true;
    return false;
  }
  // The first byte of a message is its kind. Empty messages are skipped before m[0] is read.
  static bool SentKind(uint8_t kind) {
    for (const auto& m : Flow().to_all)
      if (!m.empty() && m[0] == kind) return true;
    return false;
  }
  // Compares the kind and the byte after it, so a message shorter than two bytes can never match.
  static bool Sent(uint8_t kind, uint8_t arg) {
    for (const auto& m : Flow().to_all)
      if (m.size() >= 2 && m[0] == kind && m[1] == arg) return true;
    return false;
  }
};

TEST_F(MatchFlowTest, WarmupCountsDownThenRestartsTheMap) {
  Add(0);
  Add(0);
  // Frame f begins with 152 - f ticks left: frame 2 with 150, frame 52 with 100, frame 102 with 50
  // and frame 151 with the last one. At 50 ticks a second these are three, two and one seconds and
  // the start itself.
  Match().warmupleft = 151;
  std::vector<int> announced, frames_of_sounds;
  for (int frame = 1; frame <= 151; ++frame) {
    // Emptied before every frame, so whatever is in the log afterwards was played in this frame
    // and can be paired with its number.
    Flow().sounds.clear();
    Frame1();
    for (int s : Flow().sounds)
      if (s == SND_THREE || s == SND_TWO || s == SND_ONE || s == SND_FIGHT) {
        announced.push_back(s);
        frames_of_sounds.push_back(frame);
      }
  }
  EXPECT_EQ(Match().warmupleft, 0);
  EXPECT_EQ(announced, (std::vector<int>{SND_THREE, SND_TWO, SND_ONE, SND_FIGHT}));
  EXPECT_EQ(frames_of_sounds, (std::vector<int>{2, 52, 102, 151}));
  EXPECT_TRUE(WasRestarted());
  // The restart zeroed the clock in the last warm-up frame.
  EXPECT_EQ(MatchFlow().GameSeconds, 0);
  EXPECT_EQ(MatchFlow().GameFrames, 0);
}

TEST_F(MatchFlowTest, WarmupWaitsForOpponentsUntilItsLastFiveSeconds) {
  Add(0);
  // With a single player 300 ticks stay at 300 through ten frames. From 250, five seconds at 50
  // ticks each, the count runs even without an opponent.
  Match().warmupleft = 300;
  for (int i = 0; i < 10; ++i) Frame1();
  EXPECT_EQ(Match().warmupleft, 300);
  Match().warmupleft = 250;
  Frame1();
  EXPECT_EQ(Match().warmupleft, 249);

  // Team games wait for both teams.
  Vars().gametype = GT_TEAMPLAY;
  // Both players are now in team 0. The count holds at 200 although that is below 250, so the last
  // five seconds do not run by themselves in a team game; moving one player to team 1 releases it.
  Player(0)->team = 0;
  Add(0, 0);
  Match().warmupleft = 200;
  Frame1();
  EXPECT_EQ(Match().warmupleft, 200);
  Player(1)->team = 1;
  Frame1();
  EXPECT_EQ(Match().warmupleft, 199);
}

TEST_F(MatchFlowTest, ServerJoinsTeamsAndAnnouncesTheStart) {
  SetNetworkRole(NetRole::kServer);
  Add(0);
  Add(0);
  Match().warmupleft = 101;
  for (int i = 0; i < 101; ++i) Frame1();
  EXPECT_TRUE(SentKind(0x2A));  // the automatic team join
  // Equality with a one-line list also shows that the join command ran once in the 101 frames, not
  // once a frame.
  EXPECT_EQ(Flow().quiet, (std::vector<std::string>{"join auto #auto"}));
  EXPECT_TRUE(Sent(0x17, 0));  // the match starts
}

// The rule tells what the time limit decided; only an overtime raises the
// frame's banner.
TEST_F(MatchFlowTest, TimeLimitRuleTellsWhatItDecided) {
  // The limit is one minute, so 59 seconds fall short of it and 60 meet it. Player one has 3
  // frags, which makes 3 for the other a tie and 1 a decided match.
  const struct {
    const char* what;
    uint8_t gametype;
    int32_t other_frags;
    int64_t seconds;
    TimeLimitOutcome outcome;
  } cases[] = {
      {"before the limit", GT_DEATHMATCH, 1, 59, TimeLimitOutcome::kNone},
      {"untied", GT_DEATHMATCH, 1, 60, TimeLimitOutcome::kMatchEnded},
      {"tied deathmatch", GT_DEATHMATCH, 3, 60, TimeLimitOutcome::kSuddenDeath},
      {"tied team game", GT_TEAMPLAY, 3, 60, TimeLimitOutcome::kOvertime},
  };
  for (const auto& c : cases) {
    // The rule and the frame step that calls for the banner are tried in separate passes, each
    // after its own SetUp, because a decision changes the match state and a second call would
    // start from it.
    for (const bool frame_step : {false, true}) {
      SetUp();
      Vars().gametype = c.gametype;
      Vars().timelimit = 1;
      Vars().sv_overtime = 5;
      Add(3, 0);
      Add(c.other_frags, 1);
      MatchFlow().GameSeconds = c.seconds;
      if (frame_step) {
        TimeLimitFrame();
        EXPECT_EQ(MatchFlowFrame().OvertimeBanner, c.outcome == TimeLimitOutcome::kOvertime ? 200 : 0) << c.what;
      } else {
        EXPECT_EQ(TimeLimitRule(), c.outcome) << c.what;
      }
    }
  }
}

TEST_F(MatchFlowTest, TimeLimitEndsAnUntiedMatch) {
  Vars().timelimit = 1;
  Add(3);
  Add(1);
  // A game second has 51 frames, numbered 0 to 50. From second 59 and frame 50 the next clock step
  // gives second 60, so the one-minute limit is met within a single Frame1.
  MatchFlow().GameSeconds = 59;
  MatchFlow().GameFrames = 50;
  Frame1();
  EXPECT_EQ(MatchFlow().MatchOver, 1);
  EXPECT_TRUE(Printed("timelimit hit."));
}

TEST_F(MatchFlowTest, TiedDeathmatchGoesToSuddenDeathOnce) {
  Vars().timelimit = 1;
  Add(2);
  Add(2);
  MatchFlow().GameSeconds = 59;
  MatchFlow().GameFrames = 50;
  // The tie is still there in all 30 frames, yet the sound plays once. The banner count is set to
  // 200 in the first frame and already drawn down in it, hence 200 - 30 at the end.
  for (int i = 0; i < 30; ++i) Frame1();
  EXPECT_EQ(MatchFlow().MatchOver, 0);
  EXPECT_EQ(MatchFlow().SuddenDeath, 1);
  int sudden = 0;
  for (int s : Flow().sounds) sudden += s == SND_SUDDEN_DEATH ? 1 : 0;
  EXPECT_EQ(sudden, 1);
  EXPECT_EQ(MatchFlow().gamesudden, 200 - 30);
}

TEST_F(MatchFlowTest, TiedTeamGameGetsOvertimeAsOftenAsTied) {
  SetNetworkRole(NetRole::kServer);
  Vars().gametype = GT_TEAMPLAY;
  Vars().timelimit = 10;
  Vars().sv_overtime = 5;
  Add(2, 0);
  Add(2, 1);
  // The limit is timelimit plus overtime, in minutes: 10 gives 600 seconds, 15 gives 900 and 20
  // gives 1200. Each step starts one frame before its limit; at the third the score is 3 to 2, so
  // the match ends.
  MatchFlow().GameSeconds = 599;
  MatchFlow().GameFrames = 50;
  Frame1();
  EXPECT_EQ(MatchFlow().overtime, 5);
  EXPECT_EQ(ConsoleHistoryLine(0), "^1Overtime ^7+5 minutes");
  EXPECT_TRUE(Sent(0x30, 3));
  MatchFlow().GameSeconds = 899;
  MatchFlow().GameFrames = 50;
  Frame1();
  EXPECT_EQ(MatchFlow().overtime, 10);
  Player(0)->frags = 3;
  MatchFlow().GameSeconds = 1199;
  MatchFlow().GameFrames = 50;
  Frame1();
  EXPECT_EQ(MatchFlow().MatchOver, 1);
  // Overtime minutes add up past 255: the limit moves on and is met again.
  SetUp();
  SetNetworkRole(NetRole::kServer);
  Vars().gametype = GT_TEAMPLAY;
  Vars().timelimit = 10;
  Vars().sv_overtime = 5;
  Add(2, 0);
  Add(2, 1);
  // 10 + 250 puts the next limit at 260 minutes. The tie there raises overtime to 255 and the one
  // at 265 raises it to 260, a value that a single byte would wrap to 4.
  MatchFlow().overtime = 250;
  for (const int minutes : {260, 265}) {
    MatchFlow().GameSeconds = static_cast<uint16_t>(minutes * 60 - 1);
    MatchFlow().GameFrames = 50;
    Frame1();
    EXPECT_EQ(MatchFlow().overtime, minutes - 5) << minutes;
    EXPECT_EQ(MatchFlow().MatchOver, 0);
  }
  Player(1)->frags = 3;
  MatchFlow().GameSeconds = 270 * 60 - 1;
  MatchFlow().GameFrames = 50;
  Frame1();
  EXPECT_EQ(MatchFlow().MatchOver, 1);
  // Without overtime minutes a tied team game ends in a tie.
  SetUp();
  Vars().gametype = GT_TEAMPLAY;
  Vars().timelimit = 1;
  Vars().sv_overtime = 0;
  Add(2, 0);
  Add(2, 1);
  MatchFlow().GameSeconds = 59;
  MatchFlow().GameFrames = 50;
  Frame1();
  EXPECT_EQ(MatchFlow().MatchOver, 1);
}

TEST_F(MatchFlowTest, WarningsFallOnTheFirstFrameOfTheirSecond) {
  SetNetworkRole(NetRole::kServer);
  const struct {
    int32_t timelimit;
    std::vector<int> sounds;
  } cases[] = {{10, {SND_5_MIN, SND_1_MIN}}, {5, {SND_1_MIN}}, {1, {}}};
  for (const auto& c : cases) {
    SetUp();
    SetNetworkRole(NetRole::kServer);
    Vars().timelimit = c.timelimit;
    Add(1);
    Add(0);
    // One frame fewer than the limit needs, 30599 for ten minutes, so the match does not end
    // during the run. Comparing the full list shows that a warning sounds once and not in all 51
    // frames of its second.
    for (int i = 0; i < 51 * 60 * c.timelimit - 1; ++i) Frame1();
    std::vector<int> warnings;
    for (int s : Flow().sounds)
      if (s == SND_5_MIN || s == SND_1_MIN) warnings.push_back(s);
    EXPECT_EQ(warnings, c.sounds) << "timelimit " << c.timelimit;
  }
}

TEST_F(MatchFlowTest, ServerChangesTheMapFifteenSecondsAfterTheEnd) {
  SetNetworkRole(NetRole::kServer);
  Vars().sv_mapcycle = 0;  // no rotation: the map restarts
  Add(1);
  // Both frame clocks are set, so the end of the match is stamped 1000 ms whichever of them is
  // read.
  Frame().FrameTime = 1000;
  ControlFrame().FrameTime = 1000;
  EndMatch(END_FRAGLIMIT);
  Frame().FrameTime = 16000;
  ServerMatchDuties();
  EXPECT_EQ(Flow().restarts, 0);
  Frame().FrameTime = 16001;
  ServerMatchDuties();
  EXPECT_EQ(Flow().restarts, 1);
  // A failed change is tried again 15 seconds later.
  Frame().FrameTime = 31001;
  ServerMatchDuties();
  EXPECT_EQ(Flow().restarts, 1);
  Frame().FrameTime = 31002;
  ServerMatchDuties();
  EXPECT_EQ(Flow().restarts, 2);
  EXPECT_TRUE(Flow().quiet.empty());
}

// The clock at the top right: a client shows its server's clock, and so
// does the playback of a demo a client recorded, whatever its own clock
// counted meanwhile (through the menus or a warm-up the server restarted).
TEST_F(MatchFlowTest, TheClockShowsTheServersSecondsOnAClientAndInItsDemos) {
  const struct {
    vrl::NetRole role;
    uint8_t recorded_role;
    int32_t shown;
  } cases[] = {
      {vrl::NetRole::kLocal, 0, 700}, {vrl::NetRole::kServer, 0, 700},
      {vrl::NetRole::kClient, 0, 95},                                 // local game, server, client
      {vrl::NetRole::kLocal, 1, 700}, {vrl::NetRole::kLocal, 2, 95},  // demos recorded by a server and by a client
  };
  for (const auto& c : cases) {
    SetNetworkRole(c.role);
    MatchFlow().DemoRecordedRole = c.recorded_role;
    // The two clocks are far apart, so the result tells which one was read: 700 seconds are 11:40
    // and 95 seconds are 01:35.
    MatchFlow().GameSeconds = 700;
    MatchFlow().ServerClock = 95;
    // The unary plus turns the role byte into an int, so a failure prints a number and not a
    // control character.
    EXPECT_EQ(ShownClockSeconds(), c.shown) << +vrl::RoleByte(c.role) << " " << int{c.recorded_role};
    EXPECT_EQ(ShowsServerCountdown(), c.shown == 95) << +vrl::RoleByte(c.role) << " " << int{c.recorded_role};
    char text[16];
    ClockText(ShownClockSeconds(), text, sizeof text);
    EXPECT_STREQ(text, c.shown == 95 ? "01:35" : "11:40");
  }
  // The last case leaves a client's demo role behind; both roles go back to local play for
  // whatever runs next.
  SetNetworkRole(NetRole::kLocal);
  MatchFlow().DemoRecordedRole = 0;
}

}  // namespace
