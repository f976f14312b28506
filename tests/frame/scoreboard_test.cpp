// The scoreboard's ranking and team lines, the statistics page's accuracy
// text, the match clock text, the frame-rate counter and the in-game menu's
// row fallback.
#include "game/frame/scoreboard.h"

#include <string>
#include <utility>
#include <vector>

#include "game/frame/overlays.h"
#include "game/frame/stats_page.h"
#include "game/world/match/match_end.h"
#include "game/world/match/match_start.h"
#include "tests/frame/screen_fixture.h"

using namespace vrl;

namespace {

// Each test writes its inputs straight into the shared frame, match and setting state, calls one
// drawing or text function, and compares the ranking, text or menu row that comes back. The graph
// is started on the null back end, so results are read from state and buffers, not from pixels.
// Tests that need players seat them through Seats first and then read the order through
// RankedSlots, which relies on the dxids Seats hands out.
class Scoreboards : public vrltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartGraph(VideoBackend::Null, 640, 480);
  }
  struct Seat {
    int slot;
    int32_t frags;
    uint8_t team = 2;
  };
  // Occupies the given slots (dxid 100 + slot) and leaves the others empty.
  static void Seats(const std::vector<Seat>& seats) {
    // Registration takes no slot number, so all eight slots are filled in order first and the
    // unwanted players removed afterwards; that is how a player ends up in slot 6 with slots 1 to
    // 5 empty.
    ResetPlayers();
    for (int slot = 0; slot < 8; ++slot) {
      Tplayer p;
      p.dxid = static_cast<uint16_t>(100 + slot);
      RegisterPlayer(p);
    }
    for (int slot = 0; slot < 8; ++slot) {
      bool keep = false;
      for (const Seat& s : seats)
        if (s.slot == slot) {
          keep = true;
          Player(slot)->frags = s.frags;
          Player(slot)->team = s.team;
        }
      if (!keep) RemovePlayer(slot);
    }
  }
  static std::vector<int> RankedSlots() {
    std::vector<int> out;
    // RankList holds dxids, so taking off the 100 that Seats added gives the slot back.
    for (int k = 0; k < Frame().RankCount; ++k) out.push_back(Frame().RankList[k] - 100);
    return out;
  }
};

TEST_F(Scoreboards, PlayersRankByFragsWithTiesInSlotOrder) {
  // In the first case slots 0 and 6 both have 5 frags and slot 3 has 12, giving 3, 0, 6. The "all
  // equal" seats are listed as 7, 2, 5 yet rank 2, 5, 7, since the slot decides and not the order
  // of the list.
  const struct {
    const char* what;
    std::vector<Seat> seats;
    std::vector<int> ranked;
  } cases[] = {
      {"ties keep slot order", {{0, 5}, {3, 12}, {6, 5}}, {3, 0, 6}},
      {"negative below zero", {{1, -2}, {2, 0}, {4, 3}}, {4, 2, 1}},
      {"all equal", {{7, 1}, {2, 1}, {5, 1}}, {2, 5, 7}},
      {"teams do not group", {{0, 1, 0}, {1, 4, 1}, {2, 3, 0}, {3, 2, 1}}, {1, 2, 3, 0}},
      {"nobody", {}, {}},
      {"everybody", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}}, {7, 6, 5, 4, 3, 2, 1, 0}},
  };
  for (const auto& c : cases) {
    Seats(c.seats);
    // With nobody seated, a ranking that failed to reset this count would still report five
    // entries.
    Frame().RankCount = 5;  // left from an earlier ranking
    RankPlayers();
    EXPECT_EQ(RankedSlots(), c.ranked) << c.what;
  }
}

TEST_F(Scoreboards, HeldKeyReranksOncePerSecond) {
  Seats({{0, 1}, {1, 2}});
  Frame().FrameTime = 5000;
  DrawTeamScoreboard();
  EXPECT_EQ(RankedSlots(), (std::vector<int>{1, 0}));
  // A frag in between shows in the old order until the next ranking.
  Player(0)->frags = 9;
  // The ranking made at 5000 must hold up to and including 6000, exactly 1000 ms later; the step
  // to 6020 is the first that may rank again and put slot 0, now with 9 frags, ahead of slot 1
  // with 2.
  for (uint32_t t = 5020; t <= 6000; t += 20) {
    Frame().FrameTime = t;
    DrawTeamScoreboard();
    ASSERT_EQ(RankedSlots(), (std::vector<int>{1, 0})) << t;
  }
  Frame().FrameTime = 6020;
  DrawTeamScoreboard();
  EXPECT_EQ(RankedSlots(), (std::vector<int>{0, 1}));
}

// Red comes first on every line, although the blue team is team 0; the
// team scores are kept red first too.
TEST_F(Scoreboards, TeamLinesNameRedFirst) {
  // In "^77" the first 7 belongs to the colour code and the second is the score. The score line
  // adds up the players' frags, while the upper line comes from TeamScores. For domination the
  // server row shows a third of the stored points, rounded down (31 gives 10, 8 gives 2), and the
  // client row shows them as stored.
  const struct {
    uint8_t gametype;
    NetRole role;
    int16_t red_points, blue_points;
    bool drawn;
    const char* score;
    const char* upper;
  } cases[] = {
      {GT_DEATHMATCH, vrl::NetRole::kLocal, 0, 0, false, "", ""},
      {GT_TEAMPLAY, vrl::NetRole::kLocal, 0, 0, true, "^1RED ^7TEAM: ^77           ^4BLUE ^7TEAM: ^72", ""},
      {GT_CTF, vrl::NetRole::kServer, 3, 1, true, "^1RED ^7SCORE: ^77           ^4BLUE ^7SCORE: ^72",
       "^1RED ^7CAPTURES: ^73           ^4BLUE ^7CAPTURES: ^71"},
      {GT_DOMINATION, vrl::NetRole::kServer, 31, 8, true, "^1RED ^7SCORE: ^77           ^4BLUE ^7SCORE: ^72",
       "^1RED ^7DOMSCORE: ^710           ^4BLUE ^7DOMSCORE: ^72"},
      {GT_DOMINATION, vrl::NetRole::kClient, 31, 8, true, "^1RED ^7SCORE: ^77           ^4BLUE ^7SCORE: ^72",
       "^1RED ^7DOMSCORE: ^731           ^4BLUE ^7DOMSCORE: ^78"},
  };
  // Red (team 1): 3 + 4; blue (team 0): 2; nobody's frags count for no side.
  Seats({{0, 2, 0}, {1, 3, 1}, {2, 4, 1}, {3, 9, 2}});
  for (const auto& c : cases) {
    Vars().gametype = c.gametype;
    SetNetworkRole(c.role);
    MatchFlow().TeamScores[0] = c.red_points;
    MatchFlow().TeamScores[1] = c.blue_points;
    TeamLineTexts t;
    // A non-empty start proves that the deathmatch case clears the text as well as returning
    // false.
    t.score[0] = 'x';
    EXPECT_EQ(TeamScoreLines(t), c.drawn) << int{c.gametype};
    EXPECT_STREQ(t.score, c.score) << int{c.gametype};
    EXPECT_STREQ(t.upper, c.upper) << int{c.gametype} << " role " << int{RoleByte(c.role)};
  }
}

TEST_F(Scoreboards, TeamMarksAreBlueRedAndYellow) {
  // The words carry alpha in the top byte and red in the lowest, so 0xFFFF0000 is blue, unlike the
  // fixture's 0xAARRGGBB pictures. Alpha 153 is 0x99 and 68 is 0x44. Team 7 checks that a number
  // beyond the known teams also gets yellow.
  const struct {
    uint8_t team;
    uint32_t alpha, word;
  } cases[] = {{0, 0xFF, 0xFFFF0000u}, {1, 153, 0x990000FFu}, {2, 68, 0x4400FFFFu}, {7, 0xFF, 0xFF00FFFFu}};
  for (const auto& c : cases) EXPECT_EQ(TeamMarkColour(c.team, c.alpha), c.word) << int{c.team};
}

TEST_F(Scoreboards, AccuracyRoundsHalvesToEven) {
  // 3 of 8 is 37.5 and goes up to 38, while 1 of 8 is 12.5 and goes down to 12. Zero shots must
  // give 0% even with 7 hits, without a division by zero.
  const struct {
    int hits, shots;
    const char* text;
  } cases[] = {{3, 8, "38%"}, {0, 0, "0%"}, {1, 8, "12%"}, {3, 24, "12%"}, {5, 8, "62%"}, {8, 8, "100%"}, {7, 0, "0%"}};
  for (const auto& c : cases) {
    char text[16];
    AccuracyText(c.hits, c.shots, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.hits << "/" << c.shots;
  }
}

TEST_F(Scoreboards, ClockCountsUpPastAnHour) {
  // Minutes are not wrapped into hours and may grow past two digits: 65535 is 1092 * 60 + 15.
  const struct {
    int32_t seconds;
    const char* text;
  } cases[] = {{0, "00:00"}, {545, "09:05"}, {600, "10:00"}, {3599, "59:59"}, {3660, "61:00"}, {65535, "1092:15"}};
  for (const auto& c : cases) {
    char text[16];
    ClockText(c.seconds, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.seconds;
  }
}

TEST_F(Scoreboards, AFinishedMatchShowsTheTimeItEndedAt) {
  // MatchOver alone decides whether there is a line, so an end time of 0 still prints 00:00. 754
  // seconds is 12 * 60 + 34, and the 3 before it belongs to the colour code.
  const struct {
    uint8_t over;
    uint16_t seconds;
    const char* line;  // null: no line
  } cases[] = {
      {0, 754, nullptr},
      {1, 754, "^7Match ended at ^312:34"},
      {1, 0, "^7Match ended at ^300:00"},
      {1, 65535, "^7Match ended at ^31092:15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    MatchFlow().MatchOver = c.over;
    MatchEnd().MatchEndSeconds = c.seconds;
    // The preset text shows that a false return leaves the caller's buffer as it was.
    char text[64] = "untouched";
    EXPECT_EQ(MatchEndLine(text, sizeof text), c.line != nullptr);
    EXPECT_STREQ(text, c.line ? c.line : "untouched");
  }
}

TEST_F(Scoreboards, MenuWithoutTeamRowFallsBackFromRowThree) {
  Frame().GameMenuShown = 1;
  Frame().GameMenuRow = 3;
  Vars().gametype = GT_TEAMPLAY;  // the team row is there: row 3 stays
  DrawGameMenu();
  EXPECT_EQ(Frame().GameMenuRow, 3);
  // Row 3 is still selected from the team game, and drawing the menu is itself what moves the
  // selection to 2.
  Vars().gametype = GT_DEATHMATCH;
  DrawGameMenu();
  EXPECT_EQ(Frame().GameMenuRow, 2);
}

TEST_F(Scoreboards, FrameRateCountsCallsOverEachSecond) {
  uint32_t t = 1000;
  FrameRateTick(t);
  // The first tick at 1000 starts the count, and fifty steps of 20 ms end at 2000, one full
  // second.
  for (int i = 0; i < 50; ++i) FrameRateTick(t += 20);
  EXPECT_EQ(Frame().FpsRate, 50);
  // Calls closer than 10 ms to the last counted one do not count.
  for (int i = 0; i < 50; ++i) {
    // Each pair advances 20 ms, but only its second call counts; counting both would give a rate
    // near 100.
    FrameRateTick(t += 5);
    FrameRateTick(t += 15);
  }
  EXPECT_EQ(Frame().FpsRate, 50);
}

}  // namespace
