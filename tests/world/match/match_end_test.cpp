// The end of a match: the report lines, the messages of a server, the tie
// test and the lead announcer.
#include "game/world/match/match_end.h"

#include <gtest/gtest.h>

#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/ctf.h"
#include "tests/world/fixtures/match_rules_fixture.h"

namespace {

using vrltest::MatchRulesTest;
using vrltest::RuleRec;

// Drives the match end, the tie test and the lead announcer on a few players and reads the outcome
// from the fixture's recorders of printed lines, sounds, stats pages and sent messages. A typical
// test picks the game type or network role, adds players with their scores, makes the call and
// compares. Players of team 1 are red and of team 0 blue, while TeamScores[0] belongs to red and
// TeamScores[1] to blue, so the two numberings run opposite ways. Team 2 is used where players
// fight for themselves.
class MatchEnd : public MatchRulesTest {};

// The exact halves decide the rounding rule: 1/8 is 12.5 and goes down to 12, 3/8 is 37.5 and goes
// up to 38, 1/200 is 0.5 and gives 0, 3/200 is 1.5 and gives 2. Zero shots must give 0% without a
// division, even with 5 hits counted.
TEST_F(MatchEnd, AccuracyRoundsHalvesToEven) {
  const struct {
    uint16_t hits, shots;
    const char* text;
  } cases[] = {{1, 8, "12%"},  {3, 8, "38%"}, {10, 30, "33%"}, {1, 200, "0%"},
               {3, 200, "2%"}, {0, 0, "0%"},  {5, 0, "0%"},    {7, 7, "100%"}};
  for (const auto& c : cases) EXPECT_EQ(vrl::AccuracyText(c.hits, c.shots), c.text) << c.hits << "/" << c.shots;
}

TEST_F(MatchEnd, ReportListsScoresAndStatisticsAsWorded) {
  auto& v = vrl::Vars();
  v.gametype = vrl::GT_DEATHMATCH;
  v.timelimit = 10;
  v.fraglimit = 0;
  vrl::MapInfo().MapFileName = "dm1";
  vrl::MapInfo().MapWeapons[0] = 1;  // machine gun
  vrl::MapInfo().MapWeapons[3] = 1;  // rocket launcher
  vrl::Tplayer* a = AddPlayer("alice", 2, 7, 11, 0, 0);
  // The third argument is the frag count that the report prints. The fifth is 2 here and 0 for
  // alice, and only bob is expected to be reported as a bot.
  vrl::Tplayer* b = AddPlayer("bob", 2, 3, 12, 2, 0);
  a->mg_hits = 1;
  a->mg_shots = 8;
  a->rl_hits = 3;
  a->rl_shots = 8;
  a->gauntlet_hits = 2;
  a->damagegiven = 250;
  a->damagetaken = 90;
  a->kills = 7;
  a->deaths = 2;
  a->suicides = 1;
  b->deaths = 65535;  // 16-bit counters print unsigned
  vrl::EndMatch(vrl::END_FRAGLIMIT);

  EXPECT_EQ(vrl::MatchFlow().MatchOver, 1);
  EXPECT_EQ(RuleRec().stats_pages, 1);
  EXPECT_EQ(Count(RuleRec().sounds, vrl::SND_GAMEEND), 1);
  const auto lines = Printed();
  // The header ends with the date and time, whose format tests do not pin.
  bool header = false;
  // rfind with start position 0 can match only at the front, so it works as a prefix test. The
  // middle of the line, with the date and time, is left unchecked.
  for (const auto& l : lines)
    header |=
        l.rfind("^2Scores ^7(map dm1; timelimit 10; DM; ", 0) == 0 && l.size() > 2 && l.substr(l.size() - 2) == "):";
  EXPECT_TRUE(header);
  // A caret and one digit form a colour code, and the value follows directly: "^512%" is code 5
  // and then 12%, and "^565535" is code 5 and then 65535.
  for (const char* expected : {
           "alice    ^7^n: ^57^7 frags.",
           "bob    ^7^n: ^53^7 frags (bot).",
           "Stats for^7: alice",
           "^3Gauntlet:   ^72",
           "^3Machinegun:   ^71/8     ^512%",
           "^3Rocket L:   ^73/8     ^538%",
           "^7Dmggiven: ^2250",
           "^7Dmgrecvd: ^190",
           "^7Kills: ^57     ^7Deaths: ^52     ^7Suicides: ^51     ^7Frags: ^57",
           "Stats for bot^7: bob",
           "^3Machinegun:   ^70/0     ^50%",
           "^7Kills: ^50     ^7Deaths: ^565535     ^7Suicides: ^50     ^7Frags: ^53",
       })
    EXPECT_TRUE(WasPrinted(expected)) << expected;
  // Weapons that the map does not hold get no line; a player without
  // gauntlet hits no gauntlet line.
  EXPECT_FALSE(WasPrinted("^3Shotgun:   ^70/0     ^50%"));
  // Alice has 2 gauntlet hits and bob has none, so exactly one line is due.
  int gauntlet_lines = 0;
  for (const auto& l : lines) gauntlet_lines += l.rfind("^3Gauntlet:", 0) == 0 ? 1 : 0;
  EXPECT_EQ(gauntlet_lines, 1);
  // A local game's deciding side prints no reason line of its own here.
  EXPECT_FALSE(WasPrinted("^3Fraglimit hit."));
  EXPECT_TRUE(RuleRec().sent.empty());
}

TEST_F(MatchEnd, TeamGamesAddTheirScoreLines) {
  const struct {
    uint8_t gametype;
    const char* extra;
  } cases[] = {{vrl::GT_TEAMPLAY, nullptr},
               {vrl::GT_CTF, "^1RED ^7captures: 2      ^4BLUE ^7captures:  1"},
               {vrl::GT_DOMINATION, "^1RED ^7domscore: 2      ^4BLUE ^7domscore:  1"}};
  for (const auto& c : cases) {
    // The test framework runs SetUp once per test, so each pass repeats it by hand. Otherwise the
    // players of the last pass would still count and red's total would grow from 4 to 8.
    SetUp();
    vrl::Vars().gametype = c.gametype;
    AddPlayer("r", 1, 4);
    AddPlayer("b", 0, 6);
    vrl::MatchFlow().TeamScores[0] = 2;
    vrl::MatchFlow().TeamScores[1] = 1;
    vrl::EndMatch(vrl::END_TIMELIMIT);
    // The score line adds up the frags of each team's players, while the captures and domscore
    // lines take their 2 and 1 from TeamScores.
    EXPECT_TRUE(WasPrinted("^1RED ^7score: 4      ^4BLUE ^7score:  6")) << int(c.gametype);
    if (c.extra != nullptr) {
      EXPECT_TRUE(WasPrinted(c.extra)) << int(c.gametype);
    }
  }
}

// A finished trix run still sets MatchOver, but gives no end sound, no score header and no player
// statistics.
TEST_F(MatchEnd, TrixFinishIsQuiet) {
  vrl::Vars().gametype = vrl::GT_TRIXARENA;
  AddPlayer("runner", 2, 0, 1, 0, 0);
  vrl::EndMatch(vrl::END_TRIXFINISH);
  EXPECT_EQ(vrl::MatchFlow().MatchOver, 1);
  EXPECT_EQ(Count(RuleRec().sounds, vrl::SND_GAMEEND), 0);
  for (const auto& l : Printed()) {
    EXPECT_NE(l.rfind("^2Scores", 0), 0u) << l;
    EXPECT_NE(l.rfind("Stats for", 0), 0u) << l;
  }
}

TEST_F(MatchEnd, ServerTellsTheClientsInOrder) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Vars().gametype = vrl::GT_CTF;
  vrl::MatchFlow().TeamScores[0] = 5;
  vrl::MatchFlow().TeamScores[1] = 2;
  vrl::MatchFlow().GameSeconds = 321;
  // The id has two different bytes so that the order shows: the statistics message must carry 0x34
  // before 0x12. The counters below differ from each other, so a swapped field turns up as a wrong
  // byte.
  vrl::Tplayer* p = AddPlayer("p", 1, 9, 0x1234);
  p->kills = 3;
  p->gauntlet_hits = 4;
  p->bfg_shots = 6;
  p->damagetaken = 77;
  AddPlayer("q", 0, 1, 0x22);
  vrl::EndMatch(vrl::END_CAPTURELIMIT);
  const auto& sent = RuleRec().sent;
  // Stops the test here if the count is wrong, because the lines below index into the list.
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x3B, 5, 0, 2, 0}));
  // The match clock goes out low byte first: 321 is 0x0141, sent as 0x41, 0x01.
  EXPECT_EQ(sent[1], (std::vector<uint8_t>{0x16, 0, 0x41, 0x01}));
  ASSERT_EQ(sent[2].size(), 61u);
  EXPECT_EQ(sent[2][0], 0x2B);
  EXPECT_EQ(sent[2][1], 0x34);
  EXPECT_EQ(sent[2][2], 0x12);
  EXPECT_EQ(sent[2][3], 3);    // kills
  EXPECT_EQ(sent[2][15], 4);   // gauntlet hits, the first hit counter
  EXPECT_EQ(sent[2][47], 6);   // BFG shots, the last shot counter
  EXPECT_EQ(sent[2][53], 9);   // frags
  EXPECT_EQ(sent[2][57], 77);  // damage taken
  // The end message must come last, after the scores, the clock and the player statistics.
  EXPECT_EQ(sent[4], (std::vector<uint8_t>{0x17, vrl::END_CAPTURELIMIT, 1}));
  for (bool ack : RuleRec().acknowledged) EXPECT_TRUE(ack);
}

TEST_F(MatchEnd, DominationScoreIsSentAsShown) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Vars().gametype = vrl::GT_DOMINATION;
  vrl::MatchFlow().TeamScores[0] = 300;
  vrl::MatchFlow().TeamScores[1] = 31;
  vrl::EndMatch(vrl::END_DOMLIMIT);
  ASSERT_NE(SentOfKind(0x3E), nullptr);
  // The message carries a third of the stored score, with the remainder dropped: 300 becomes 100
  // and 31 becomes 10, each as two bytes, low byte first.
  EXPECT_EQ(*SentOfKind(0x3E), (std::vector<uint8_t>{0x3E, 100, 0, 10, 0}));
}

TEST_F(MatchEnd, ClientPrintsTheReason) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  const struct {
    uint8_t reason;
    const char* line;
  } cases[] = {{vrl::END_SUDDENDEATH, "^3Sudden death hit."},
               {vrl::END_TIMELIMIT, "^3Timelimit hit."},
               {vrl::END_FRAGLIMIT, "^3Fraglimit hit."},
               {vrl::END_CAPTURELIMIT, "^3Capturelimit hit."},
               {vrl::END_DOMLIMIT, "^3Domlimit hit."}};
  for (const auto& c : cases) {
    // Clears the printed lines so that each pass sees only its own. The world itself is not
    // rebuilt, so a repeated EndMatch must still print its reason.
    vrl::ResetConsolePrint();
    vrl::EndMatch(c.reason);
    EXPECT_TRUE(WasPrinted(c.line)) << c.line;
  }
  EXPECT_TRUE(RuleRec().sent.empty());
}

// The end time on the scoreboard: the own clock's second, except on a
// client, which keeps the second its server sent.
TEST_F(MatchEnd, TheEndTimeIsTheDecidingClocks) {
  const struct {
    vrl::NetRole role;
    uint16_t shown;
  } cases[] = {{vrl::NetRole::kLocal, 321}, {vrl::NetRole::kServer, 321}, {vrl::NetRole::kClient, 754}};
  for (const auto& c : cases) {
    SCOPED_TRACE(+vrl::RoleByte(c.role));
    vrl::SetNetworkRole(c.role);
    vrl::MatchFlow().GameSeconds = 321;
    // The vrl prefix is needed, since plain MatchEnd names the test class here. 754 plays the
    // second sent by the server; it is set again in each pass because the local and server roles
    // overwrite it with 321.
    vrl::MatchEnd().MatchEndSeconds = 754;
    vrl::EndMatch(vrl::END_TIMELIMIT);
    EXPECT_EQ(vrl::MatchEnd().MatchEndSeconds, c.shown);
  }
}

// The rows also cover equal best scores that are not neighbours, a best score that is not first,
// and a lone player, who cannot tie.
TEST_F(MatchEnd, TieNeedsTwoPlayersOnTheBestScore) {
  const struct {
    std::vector<int> frags;
    bool tied;
  } cases[] = {{{5, 5, 3}, true}, {{5, 4, 5}, true}, {{5, 4, 3}, false}, {{3, 5, 4}, false}, {{2}, false}};
  for (const auto& c : cases) {
    vrl::ResetPlayers();
    for (int f : c.frags) AddPlayer("p", 2, f);
    EXPECT_EQ(vrl::IsScoreTied(), c.tied) << c.frags.size() << " players, first " << c.frags[0];
  }
  // Never during warm-up.
  vrl::ResetPlayers();
  AddPlayer("a", 2, 1);
  AddPlayer("b", 2, 1);
  // The scores are still level at 1 to 1, so the warm-up time alone makes the answer false.
  vrl::Match().warmupleft = 5;
  EXPECT_FALSE(vrl::IsScoreTied());
}

// Red's 4 equals blue's 3 + 1, although no two players share the best score. With red at 5 the
// totals are 5 to 4 and the tie is gone.
TEST_F(MatchEnd, TeamDeathmatchTiesOnTeamTotals) {
  vrl::Vars().gametype = vrl::GT_TEAMPLAY;
  AddPlayer("r1", 1, 4);
  AddPlayer("b1", 0, 3);
  AddPlayer("b2", 0, 1);
  EXPECT_TRUE(vrl::IsScoreTied());
  vrl::Player(0)->frags = 5;
  EXPECT_FALSE(vrl::IsScoreTied());
}

TEST_F(MatchEnd, LeadAnnouncerSpeaksOnlyOnChanges) {
  AddPlayer("me", 2, 0, 1, 0, 0);
  vrl::Tplayer* other = AddPlayer("other", 2, 0, 2);
  auto& flow = vrl::MatchFlow();
  vrl::UpdateLeadAnnouncer();  // first state: silent
  EXPECT_EQ(flow.LeadState, 3);
  EXPECT_TRUE(RuleRec().sounds.empty());
  vrl::Player(0)->frags = 2;
  // The first call announces the lead taken at 2 to 0; the second finds nothing changed and must
  // add no sound.
  vrl::UpdateLeadAnnouncer();
  vrl::UpdateLeadAnnouncer();
  other->frags = 3;
  vrl::UpdateLeadAnnouncer();
  other->frags = 2;
  vrl::UpdateLeadAnnouncer();
  // The steps were 2:0, 2:3 and 2:2, seen from the player "me" in slot 0.
  EXPECT_EQ(RuleRec().sounds, (std::vector<int>{vrl::SND_TAKENLEAD, vrl::SND_LOSTLEAD, vrl::SND_TIEDLEAD}));
  EXPECT_EQ(flow.FragBarOwn, 2);
  EXPECT_EQ(flow.FragBarBest, 2);
  // Off with the announcer switched off; the frag bar still follows.
  vrl::Vars().announcer = 0;
  other->frags = 9;
  vrl::UpdateLeadAnnouncer();
  EXPECT_EQ(RuleRec().sounds.size(), 3u);
  EXPECT_EQ(flow.FragBarBest, 9);
}

TEST_F(MatchEnd, DominationLeadNeedsTwoShownPoints) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Vars().gametype = vrl::GT_DOMINATION;
  AddPlayer("me", 0, 0, 1, 0, 0);
  AddPlayer("other", 1, 0, 2);
  auto& flow = vrl::MatchFlow();
  // Starts from the tied state, so the silence below comes from the small lead and not from a
  // first call.
  flow.LeadState = 3;
  // Shown points are a third of the stored score, so 3 is 1 point and 6 is 2.
  flow.TeamScores[1] = 3;  // blue: 1 shown point ahead
  vrl::UpdateLeadAnnouncer();
  EXPECT_TRUE(RuleRec().sounds.empty());
  flow.TeamScores[1] = 6;  // 2 ahead
  vrl::UpdateLeadAnnouncer();
  EXPECT_EQ(RuleRec().sounds, (std::vector<int>{vrl::SND_BLUELEADS}));
  // "me" plays for blue, so the own bar holds blue's shown score, 6 / 3 = 2, and not the player's
  // 0 frags.
  EXPECT_EQ(flow.FragBarOwn, 2);
}

TEST_F(MatchEnd, FlagStatusFollowsBasesAndCarriers) {
  vrl::Vars().gametype = vrl::GT_CTF;
  // Puts the blue flag's base at x = 1 and the red one's at x = 4, the cells changed below.
  SetGrid({"#b..r#"});
  vrl::UpdateLeadAnnouncer();
  EXPECT_EQ(vrl::Ctf().ctfflagstatus_red, 0);
  EXPECT_EQ(vrl::Ctf().ctfflagstatus_blue, 0);
  Cell(1, 0).state = 1;  // the blue flag is away, carried by a red player
  Cell(4, 0).state = 1;  // the red flag is away and nobody carries it
  vrl::Tplayer* red = AddPlayer("red", 1);
  red->flagcarrier = 1;
  vrl::UpdateLeadAnnouncer();
  // The three values are 0 for a flag at its base, 1 for one that is away without a carrier and 2
  // for one being carried. The carrier is a red player, so it is blue's status that becomes 2.
  EXPECT_EQ(vrl::Ctf().ctfflagstatus_red, 1);
  EXPECT_EQ(vrl::Ctf().ctfflagstatus_blue, 2);
}

}  // namespace
