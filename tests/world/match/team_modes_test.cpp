// Capture the flag and domination: taking and capturing at the bases, the
// drop of a carried flag, the capture limit, domination captures and the
// server's scoring once per clock second.
#include <gtest/gtest.h>

#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/match/ctf.h"
#include "game/world/match/domination.h"
#include "game/world/match/match_end.h"
#include "game/world/objects/game_objects.h"
#include "tests/world/fixtures/match_rules_fixture.h"

namespace {

using vrltest::MatchRulesTest;
using vrltest::RuleRec;

// Team 0 is blue, 1 is red and 2 is none, but TeamScores runs the other way: index 0 is red and
// index 1 is blue. The grid has a single row, so y is 0 for both bases. The base SetUp comes first
// because it resets the world, which would undo the mode and role.
class Ctf : public MatchRulesTest {
 protected:
  void SetUp() override {
    MatchRulesTest::SetUp();
    vrl::Vars().gametype = vrl::GT_CTF;
    vrl::SetNetworkRole(vrl::NetRole::kServer);
    SetGrid({"#b....r#"});  // blue flag's base at column 1, red flag's at 6
  }
};

TEST_F(Ctf, RedPlayerTakesTheBlueFlagAndCapturesAtHome) {
  vrl::Tplayer* red = AddPlayer("reddie", 1, 0, 0x101);
  vrl::PickupTeamCell(*red, 6, 0);  // his own base, carrying nothing: nothing
  EXPECT_EQ(red->flagcarrier, 0);
  // The same call takes or captures depending on whose base the cell is and what the player
  // carries. Here it is the enemy's base and he has no flag.
  vrl::PickupTeamCell(*red, 1, 0);
  EXPECT_EQ(red->flagcarrier, 1);
  // State 1 on a base cell means its flag is away.
  EXPECT_EQ(Cell(1, 0).state, 1);
  EXPECT_FALSE(vrl::IsFlag40Home());
  EXPECT_EQ(Count(RuleRec().sounds, vrl::SND_FLAGTK), 1);
  ASSERT_NE(SentOfKind(0x33), nullptr);
  // The kind byte is followed by the column, the row and the taker's id in two bytes.
  EXPECT_EQ(*SentOfKind(0x33), (std::vector<uint8_t>{0x33, 1, 0, 0x01, 0x01}));
  vrl::PickupTeamCell(*red, 6, 0);
  EXPECT_EQ(red->flagcarrier, 0);
  // A capture is worth 5 frags to the carrier and one point to his team, and it puts the captured
  // flag back on its base.
  EXPECT_EQ(red->frags, 5);
  EXPECT_EQ(vrl::MatchFlow().TeamScores[0], 1);  // red captures first
  EXPECT_EQ(vrl::MatchFlow().TeamScores[1], 0);
  EXPECT_TRUE(vrl::IsFlag40Home());
  EXPECT_EQ(Count(RuleRec().sounds, vrl::SND_FLAGCAP), 1);
  ASSERT_NE(SentOfKind(0x3B), nullptr);
  EXPECT_EQ(*SentOfKind(0x3B), (std::vector<uint8_t>{0x3B, 1, 0, 0, 0}));
}

TEST_F(Ctf, NoCaptureWhileTheOwnFlagIsAway) {
  vrl::Tplayer* red = AddPlayer("reddie", 1);
  // The flag is handed over directly, so the only thing that stands against the capture is the
  // state of his own base.
  red->flagcarrier = 1;
  Cell(6, 0).state = 1;  // the red flag lies somewhere in the field
  vrl::PickupTeamCell(*red, 6, 0);
  EXPECT_EQ(red->flagcarrier, 1);
  EXPECT_EQ(vrl::MatchFlow().TeamScores[0], 0);
}

TEST_F(Ctf, NothingDuringWarmupOffTheServerOrForTeamless) {
  vrl::Tplayer* blue = AddPlayer("bluey", 0);
  vrl::Tplayer* none = AddPlayer("none", 2);
  vrl::Match().warmupleft = 20;
  // The red base is one a blue player could normally take from, so each refusal comes from the
  // condition under test. A take that slipped through would stay visible in flagcarrier and in the
  // recorders, which is why checking once at the end is enough.
  vrl::PickupTeamCell(*blue, 6, 0);
  vrl::Match().warmupleft = 0;
  for (const vrl::NetRole role : {vrl::NetRole::kLocal, vrl::NetRole::kClient}) {
    vrl::SetNetworkRole(role);
    vrl::PickupTeamCell(*blue, 6, 0);
  }
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  // A player without a team is tried at both bases, as neither counts as an enemy's for him.
  vrl::PickupTeamCell(*none, 6, 0);
  vrl::PickupTeamCell(*none, 1, 0);
  EXPECT_EQ(blue->flagcarrier, 0);
  EXPECT_EQ(none->flagcarrier, 0);
  EXPECT_TRUE(vrl::IsFlag41Home());
  EXPECT_TRUE(RuleRec().sent.empty());
  EXPECT_TRUE(RuleRec().sounds.empty());
}

TEST_F(Ctf, CaptureLimitEndsTheMatch) {
  vrl::Vars().capturelimit = 2;
  vrl::Tplayer* blue = AddPlayer("bluey", 0);
  // Each round takes the red flag at column 6 and brings it to column 1. Two rounds give 2 points,
  // which reaches the limit, and 2 times 5 frags, printed below as 10 after the ^5 code.
  for (int i = 0; i < 2; ++i) {
    vrl::PickupTeamCell(*blue, 6, 0);
    vrl::PickupTeamCell(*blue, 1, 0);
  }
  EXPECT_EQ(vrl::MatchFlow().TeamScores[1], 2);
  EXPECT_EQ(vrl::MatchFlow().MatchOver, 1);
  EXPECT_TRUE(WasPrinted("^3Capturelimit hit."));
  // The deciding capture's bonus is in the final scores.
  EXPECT_TRUE(WasPrinted("bluey    ^7^n: ^510^7 frags."));
  ASSERT_NE(SentOfKind(0x17), nullptr);
  // The byte after the kind tells clients why the match ended.
  EXPECT_EQ((*SentOfKind(0x17))[1], vrl::END_CAPTURELIMIT);
}

TEST_F(Ctf, OnlyACarrierDropsAFlag) {
  vrl::Tplayer* red = AddPlayer("reddie", 1, 0, 0x0A0B);
  red->x = 100;
  red->y = 50;
  red->dir = 3;
  vrl::DropCarriedFlag(red);  // carries nothing
  // An object slot is unused exactly when dead equals kObjFree, so this shows that no flag was
  // created.
  for (int i = 0; i < vrl::kMaxObjects; ++i) ASSERT_EQ(vrl::GameObject(i)->dead, vrl::kObjFree);
  EXPECT_TRUE(RuleRec().sent.empty());

  red->flagcarrier = 1;
  vrl::Vars().gametype = vrl::GT_TEAMPLAY;  // not capture the flag: nothing
  vrl::DropCarriedFlag(red);
  EXPECT_EQ(red->flagcarrier, 1);
  vrl::Vars().gametype = vrl::GT_CTF;

  // A lying blue flag from before is replaced by the new one.
  vrl::TMonoSprite* old = vrl::NewLiveObject("flag");
  // A param of 0 marks the blue flag, the kind a red carrier drops. The id 777 lets the checks
  // below tell the old object from its replacement.
  old->param = 0;
  old->dxid = 777;
  vrl::DropCarriedFlag(red);
  EXPECT_EQ(red->flagcarrier, 0);
  int flags = 0;
  const vrl::TMonoSprite* flag = nullptr;
  for (int i = 0; i < vrl::kMaxObjects; ++i)
    if (vrl::GameObject(i)->dead != vrl::kObjFree) {
      ++flags;
      flag = vrl::GameObject(i);
    }
  ASSERT_EQ(flags, 1);
  EXPECT_EQ(flag->objname, "flag");
  EXPECT_EQ(flag->param, 0);   // a red carrier drops the blue team's flag
  EXPECT_EQ(flag->param2, 1);  // he faced right
  EXPECT_DOUBLE_EQ(flag->x, 100);
  EXPECT_DOUBLE_EQ(flag->y, 64);
  EXPECT_EQ(flag->counter, 3000);
  EXPECT_DOUBLE_EQ(flag->gravity, 5.0);
  // A dropped flag keeps its dropper's id in fangle, stored as a plain number (0x0A0B is 2571) and
  // not as an angle.
  EXPECT_DOUBLE_EQ(flag->fangle, 0x0A0B);
  EXPECT_NE(flag->dxid, 0);
  EXPECT_NE(flag->dxid, 777);
  // Rows count downward, so a negative dy throws the flag upward.
  EXPECT_LE(flag->dy, -1.0);
  ASSERT_NE(SentOfKind(0x35), nullptr);
  const auto& m = *SentOfKind(0x35);
  ASSERT_EQ(m.size(), 21u);
  // The dropper's id sits at bytes 3 and 4, low byte first. An id with two different bytes is used
  // so that swapped bytes would show.
  EXPECT_EQ(m[3], 0x0B);
  EXPECT_EQ(m[4], 0x0A);
}

// A null carrier is reported on the console and nothing is sent.
TEST_F(Ctf, DropWithoutAPlayerOnlyReports) {
  vrl::DropCarriedFlag(nullptr);
  EXPECT_TRUE(WasPrinted("ERROR: ctf error. flag carrier is null"));
  EXPECT_TRUE(RuleRec().sent.empty());
}

TEST_F(Ctf, MessagesByViewer) {
  // Control 0 and remote 0 make this the local player. The wording depends on whether the id is
  // his own, a teammate's or an opponent's.
  AddPlayer("me", 1, 0, 1, 0, 0);  // the local player, red
  AddPlayer("mate", 1, 0, 2);
  AddPlayer("foe", 0, 0, 3);
  const struct {
    uint16_t id;
    const char* key;
    const char* line;
  } cases[] = {
      {1, "captu", "^5You captured ENEMY flag!"},
      {2, "captu", "mate^n^5 captured ENEMY flag!"},
      {3, "captu", "foe^n^5 captured YOUR flag!"},
      {1, "taken", "^5You got the ENEMY flag! Return to base."},
      {2, "taken", "^5ENEMY flag has been taken by ^7mate"},
      {3, "taken", "^5YOUR flag was taken by ^7foe"},
      {1, "lost", "^5You lost ENEMY flag!"},
      {2, "lost", "mate^n^5 lost ENEMY flag!"},
      {3, "lost", "foe^n^5 lost YOUR flag!"},
      {3, "picku", "foe^n^5 pickup flag"},
      {1, "retur", "^5RED flag returned to base!"},
      {0, "retur", "^5BLUE flag returned to base!"},
  };
  for (const auto& c : cases) {
    vrl::PrintCtfMessage(c.id, c.key);
    EXPECT_EQ(vrl::ConsoleHistoryLine(0), c.line);
  }
  const size_t before = vrl::ConsoleHistorySize();
  vrl::PrintCtfMessage(99, "taken");  // nobody with that id
  EXPECT_EQ(vrl::ConsoleHistorySize(), before);
}

class Domination : public MatchRulesTest {
 protected:
  void SetUp() override {
    MatchRulesTest::SetUp();
    vrl::Vars().gametype = vrl::GT_DOMINATION;
    vrl::SetNetworkRole(vrl::NetRole::kServer);
    SetGrid({"#O.#", "#.O#", "O..#"});
    // Has to follow SetGrid, which writes fresh cells: this call numbers the points and makes them
    // neutral.
    vrl::ResetDomPoints();
  }
};

// The scan goes column by column, so the point at column 0, row 2 comes before the one at column
// 1, row 0. A scan by rows would swap them. State 2 is a point without an owner.
TEST_F(Domination, ResetNumbersThePointsInScanOrder) {
  EXPECT_EQ(Cell(0, 2).pointindex, 0);
  EXPECT_EQ(Cell(1, 0).pointindex, 1);
  EXPECT_EQ(Cell(2, 1).pointindex, 2);
  for (auto [x, y] : {std::pair{0, 2}, {1, 0}, {2, 1}}) EXPECT_EQ(Cell(x, y).state, 2);
}

TEST_F(Domination, TouchCapturesWithAPause) {
  vrl::Tplayer* red = AddPlayer("r", 1);
  vrl::PickupTeamCell(*red, 1, 0);
  EXPECT_EQ(Cell(1, 0).state, 1);
  // The pause after a capture is held in the cell's pickupfx, and the point cannot change hands
  // while it runs.
  EXPECT_DOUBLE_EQ(Cell(1, 0).pickupfx, 25.0);
  EXPECT_EQ(RuleRec().sounds, (std::vector<int>{vrl::SND_DOMTAKE, vrl::SND_DOMTAKE2}));
  ASSERT_NE(SentOfKind(0x3D), nullptr);
  EXPECT_EQ(*SentOfKind(0x3D), (std::vector<uint8_t>{0x3D, 1, 0, 1}));
  // During the pause a blue player cannot take it back.
  vrl::Tplayer* blue = AddPlayer("b", 0);
  vrl::PickupTeamCell(*blue, 1, 0);
  EXPECT_EQ(Cell(1, 0).state, 1);
  // Ends the pause by hand, without running any frames.
  Cell(1, 0).pickupfx = 0;
  vrl::PickupTeamCell(*blue, 1, 0);
  EXPECT_EQ(Cell(1, 0).state, 0);
  vrl::UpdateDomHudOwners();
  // The owners for the display are indexed by the point's number and not by cell; the cell at
  // column 1, row 0 is number 1.
  EXPECT_EQ(vrl::Dom().DomHudOwners[1], 0);
}

TEST_F(Domination, SetOwnerRefusesCellsAndTeamsFromOutside) {
  // Recording is switched on so that a wrongly accepted capture would also leave a demo record.
  RuleRec().recording = true;
  vrl::SetDomPointOwner(1, 1, 1, vrl::MMP_DOMCAPTURE);    // not a point
  vrl::SetDomPointOwner(1, 0, 3, vrl::MMP_DOMCAPTURE);    // no such team
  vrl::SetDomPointOwner(250, 250, 1, vrl::MMP_DOMSTATE);  // outside the map
  vrl::SetDomPointOwner(-1, 0, 1, vrl::MMP_DOMSTATE);
  EXPECT_EQ(Cell(1, 1).state, 0);
  EXPECT_EQ(Cell(1, 0).state, 2);
  EXPECT_TRUE(RuleRec().sounds.empty());
  EXPECT_TRUE(RuleRec().records.empty());
  // A silent state sets the owner without sound, record or message.
  vrl::SetDomPointOwner(2, 1, 0, vrl::MMP_DOMSTATE);
  EXPECT_EQ(Cell(2, 1).state, 0);
  EXPECT_TRUE(RuleRec().sounds.empty());
  EXPECT_TRUE(RuleRec().sent.empty());
  // The same cell set as a capture does leave a record: the kind, column 2, row 1 and the new
  // owner 1.
  vrl::SetDomPointOwner(2, 1, 1, vrl::MMP_DOMCAPTURE);
  ASSERT_NE(RecordOfKind(68), nullptr);
  EXPECT_EQ(*RecordOfKind(68), (std::vector<uint8_t>{68, 2, 1, 1}));
}

TEST_F(Domination, ScoresOncePerSecondAndEndsAtTheLimit) {
  vrl::Vars().domlimit = 100;
  AddPlayer("r", 1);
  AddPlayer("b", 0);
  // The owners are written straight into the cells, so no capture pause or message is involved.
  for (auto [x, y] : {std::pair{0, 2}, {1, 0}, {2, 1}}) Cell(x, y).state = 1;
  auto& flow = vrl::MatchFlow();
  // Each call adds 1 for each owned point, and the shown score is a third of the counter. With
  // three points, 99 calls give 297, shown as 99 and still under the limit; the next call gives
  // 300, shown as 100, and ends the match.
  for (int second = 0; second < 99; ++second) vrl::DominationFrame();
  EXPECT_EQ(flow.TeamScores[0], 297);
  EXPECT_EQ(flow.MatchOver, 0);
  // A message for every change of the shown score, not of the counter.
  int score_messages = 0;
  for (const auto& m : RuleRec().sent) score_messages += m[0] == 0x3E ? 1 : 0;
  EXPECT_EQ(score_messages, 99);
  vrl::DominationFrame();
  EXPECT_EQ(flow.MatchOver, 1);
  EXPECT_TRUE(WasPrinted("^3Domlimit hit."));
}

TEST_F(Domination, OnePointScoresAThirdOfAShownPoint) {
  Cell(1, 0).state = 0;
  // The counter goes 1, 2, 3 while the shown score stays at 0, 0 and then becomes 1, so only the
  // third call sends a message.
  for (int second = 0; second < 3; ++second) vrl::DominationFrame();
  EXPECT_EQ(vrl::MatchFlow().TeamScores[1], 3);
  int score_messages = 0;
  for (const auto& m : RuleRec().sent) score_messages += m[0] == 0x3E ? 1 : 0;
  EXPECT_EQ(score_messages, 1);
}

// A demo holds the counters as the scoreboards do (undivided), whether the
// server's frame or a client's received score writes them.
TEST_F(Domination, TheScoreRecordCarriesTheCountersAsHeld) {
  RuleRec().recording = true;
  Cell(1, 0).state = 0;
  Cell(2, 1).state = 1;
  for (int second = 0; second < 3; ++second) vrl::DominationFrame();
  ASSERT_NE(RecordOfKind(69), nullptr);
  // Copied, because RecordOfKind returns a pointer into the record list, which is cleared below.
  const std::vector<uint8_t> by_frame = *RecordOfKind(69);
  const auto& scores = vrl::MatchFlow().TeamScores;
  ASSERT_EQ(scores[1], 3);
  const auto lo = [](int16_t v) { return static_cast<uint8_t>(v & 0xFF); };
  const auto hi = [](int16_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); };
  // RecordOfKind finds the first record, and it already holds 3. The two earlier frames therefore
  // wrote none, as the shown score had not changed.
  EXPECT_EQ(by_frame, (std::vector<uint8_t>{69, lo(scores[0]), hi(scores[0]), lo(scores[1]), hi(scores[1])}));
  RuleRec().records.clear();
  // Writes the record from the current counters without a frame, and the bytes have to match.
  vrl::DemoWriteDomScores();
  ASSERT_NE(RecordOfKind(69), nullptr);
  EXPECT_EQ(*RecordOfKind(69), by_frame);
}

TEST_F(Domination, NoScoringInWarmupAfterTheEndOrOffTheServer) {
  // One owned point would add 1 on every call that scored, so a single check for 0 at the end
  // covers all four refusals.
  Cell(1, 0).state = 1;
  vrl::Match().warmupleft = 3;
  vrl::DominationFrame();
  vrl::Match().warmupleft = 0;
  vrl::SetNetworkRole(vrl::NetRole::kLocal);
  vrl::DominationFrame();
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  vrl::DominationFrame();
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::MatchFlow().MatchOver = 1;
  vrl::DominationFrame();
  EXPECT_EQ(vrl::MatchFlow().TeamScores[0], 0);
}

}  // namespace
