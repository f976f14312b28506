// The lying flag on the other machines: what a server tells a joining
// client, and the copies a client makes from its server's drop messages and
// a playback from the demo's records, which share one algorithm.
#include "game/world/match/flag_copies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "common/map_file.h"
#include "game/world/events/event_apply.h"
#include "game/world/match/ctf.h"
#include "tests/world/fixtures/item_fixture.h"

namespace itemtest {
namespace {

using vrl::TMonoSprite;
using vrl::Tplayer;

// Every test starts with a blue flag base at cell (2, 13) and a red one at (17, 13). The static
// helpers then put carriers and lying flags into that world directly, so a test chooses which flag
// is at home, carried or lying without playing a pickup.
class FlagCopies : public ItemTest {
 protected:
  // Must bear repeated calls: tests run it again after ResetWorld to give the next receiver or
  // scenario the same two bases. The cells come after the base class's set-up, so they go into the
  // map it leaves.
  void SetUp() override {
    ItemTest::SetUp();
    SetCell(2, 13, vrl::BRICK_BLUE_FLAG);
    SetCell(17, 13, vrl::BRICK_RED_FLAG);
  }
  // Sets only the player's own flagcarrier mark. The base's state is separate, so a test that
  // needs the flag away from home also calls SetFlag40State or SetFlag41State.
  static Tplayer& Carrier(uint8_t team, uint16_t dxid, uint8_t dir) {
    Tplayer& p = AddPlayer(team == 1 ? "redman" : "blueman", 150, 100, dxid);
    p.team = team;
    p.remote = 1;  // another machine's player
    p.flagcarrier = 1;
    p.dir = dir;
    return p;
  }
  // Here param is the flag's own team, 0 blue and 1 red, not the team of whoever dropped it. The
  // dxid is what Flag() later finds the object by.
  static TMonoSprite& LyingFlag(uint8_t team, uint16_t id) {
    TMonoSprite* o = vrl::NewLiveObject("flag");
    o->param = team;
    o->dxid = id;
    return *o;
  }
  // Counts live objects only, so a copy that was replaced and freed no longer adds to the total.
  static int CountFlags(uint8_t team) {
    int n = 0;
    for (int i = 0; i < vrl::kMaxObjects; ++i) {
      const TMonoSprite* o = vrl::GameObject(i);
      n += o->dead == vrl::kObjLive && o->objname == "flag" && o->param == team ? 1 : 0;
    }
    return n;
  }
  static TMonoSprite* Flag(uint16_t id) { return vrl::LiveObjectWithId(id, "flag"); }
  // The fractions 160.5, 1.5 and -2 are exact in a float, so tests can compare them for equality
  // after the widening to double.
  static vrl::FlagDropMsg Drop(uint16_t id, uint16_t carrier) {
    return vrl::FlagDropMsg{.object = id, .carrier = carrier, .x = 160.5f, .y = 120.0f, .dx = 1.5f, .dy = -2.0f};
  }
};

// The client's receiver and the playback's, each in its own role.
struct Receiver {
  const char* name;
  std::function<void()> enter;
  std::function<void(const vrl::FlagDropMsg&)> drop;
  std::function<void(const vrl::FlagObjectMsg&)> lying;
};
// Both entries take the same message structs; the playback wraps them in the demo's record types
// and passes kDemo as the source. One set of expectations can therefore be held against both
// paths.
std::vector<Receiver> Receivers() {
  return {{"client", [] { vrl::SetNetworkRole(vrl::NetRole::kClient); },
           [](const vrl::FlagDropMsg& m) { vrl::ApplyFlagDrop(m, vrl::EventFrom::kServer); },
           [](const vrl::FlagObjectMsg& m) { vrl::ApplyFlagDrop(m, vrl::EventFrom::kServer); }},
          {"playback",
           [] {
             vrl::Match().DemoPlaying = 1;
             vrl::MatchFlow().FollowedPlayer = 7;  // watching nobody in particular
           },
           [](const vrl::FlagDropMsg& m) { vrl::ApplyFlagDrop(vrl::FlagDropRecord{m}, vrl::EventFrom::kDemo); },
           [](const vrl::FlagObjectMsg& m) { vrl::ApplyFlagDrop(vrl::FlagObjectRecord{m}, vrl::EventFrom::kDemo); }}};
}

// The message names the carrier, not the flag, so the flag's team is derived as the opposite of
// the carrier's. Red (1) drops flag 0, which replaces 300 and spares 301; afterwards blue (0)
// drops flag 1, and that replaces 301.
TEST_F(FlagCopies, ADropLosesTheCarriersFlagAndReplacesTheLyingOneOfItsTeam) {
  for (const Receiver& r : Receivers()) {
    vrl::ResetWorld();
    SetUp();
    r.enter();
    Tplayer& red = Carrier(1, 40, 1);
    LyingFlag(0, 300);  // an older lying blue flag
    LyingFlag(1, 301);  // the red flag lies elsewhere: stays
    r.drop(Drop(302, red.dxid));
    EXPECT_EQ(red.flagcarrier, 0) << r.name;
    EXPECT_EQ(LastLine(), "redman^n^5 lost YOUR flag!") << r.name;
    EXPECT_EQ(Flag(300), nullptr) << r.name;
    EXPECT_NE(Flag(301), nullptr) << r.name;
    const TMonoSprite* f = Flag(302);
    ASSERT_NE(f, nullptr) << r.name;
    EXPECT_EQ(f->param, 0) << r.name;   // a red carrier carried the blue flag
    EXPECT_EQ(f->param2, 1) << r.name;  // he faced right
    EXPECT_EQ(f->x, 160.5) << r.name;
    EXPECT_EQ(f->dy, -2.0) << r.name;
    EXPECT_EQ(f->remotecopy, 1) << r.name;
    EXPECT_EQ(f->counter, 3500) << r.name;
    EXPECT_EQ(f->gravity, 5.0) << r.name;
    EXPECT_EQ(f->fangle, red.dxid) << r.name;

    // Dropped in the same world, without a reset, so that 301 is still lying and can be seen to
    // go. Direction 2 gives param2 0, where the red carrier's direction 1 gave 1.
    Tplayer& blue = Carrier(0, 41, 2);
    r.drop(Drop(303, blue.dxid));
    ASSERT_NE(Flag(303), nullptr) << r.name;
    EXPECT_EQ(Flag(303)->param, 1) << r.name;
    EXPECT_EQ(Flag(303)->param2, 0) << r.name;
    EXPECT_EQ(Flag(301), nullptr) << r.name;
  }
}

TEST_F(FlagCopies, ALyingFlagTakesTheTeamGiven) {
  for (const Receiver& r : Receivers()) {
    vrl::ResetWorld();
    SetUp();
    r.enter();
    const size_t lines = vrl::ConsoleHistorySize();
    for (uint16_t team : {0, 1}) {
      r.lying(vrl::FlagObjectMsg{
          .object = static_cast<uint16_t>(400 + team), .team = team, .x = 50, .y = 60, .dx = 0, .dy = 0});
      const TMonoSprite* f = Flag(static_cast<uint16_t>(400 + team));
      ASSERT_NE(f, nullptr) << r.name;
      EXPECT_EQ(f->param, team) << r.name;
      // The message carries no facing, so only the range of param2 is checked, not a particular
      // side.
      EXPECT_LE(f->param2, 1) << r.name;
    }
    // No line: a lying flag is no event.
    EXPECT_EQ(vrl::ConsoleHistorySize(), lines) << r.name;
  }
}

// A carrier whose player information has not arrived: the flag is the one
// away from its base that no one carries and that does not lie; when that
// is not a single flag, no copy is made.
TEST_F(FlagCopies, ADropOfAnUnknownCarrierIsTheOneFlagUnaccountedFor) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  // Only the blue flag is away, and nobody carries it and it does not lie, which leaves one
  // candidate: param 0. With no carrier to read a direction from, param2 is 0.
  vrl::SetFlag40State(false);
  vrl::ApplyFlagDrop(Drop(500, 99), vrl::EventFrom::kServer);
  ASSERT_NE(Flag(500), nullptr);
  EXPECT_EQ(Flag(500)->param, 0);
  EXPECT_EQ(Flag(500)->param2, 0);

  // A fresh world is needed here: the copy 500 still lying would account for the blue flag and
  // change the answer.
  vrl::ResetWorld();
  SetUp();
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  vrl::SetFlag40State(false);
  vrl::SetFlag41State(false);
  vrl::ApplyFlagDrop(Drop(501, 99), vrl::EventFrom::kServer);  // either flag could be it
  EXPECT_EQ(Flag(501), nullptr);
  Carrier(0, 41, 1);  // a blue player carries the red flag: the blue one is it
  vrl::ApplyFlagDrop(Drop(502, 99), vrl::EventFrom::kServer);
  ASSERT_NE(Flag(502), nullptr);
  EXPECT_EQ(Flag(502)->param, 0);

  vrl::ResetWorld();
  SetUp();
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  // No flag is away from its base, so there are zero candidates, which is refused just as two are.
  vrl::ApplyFlagDrop(Drop(503, 99), vrl::EventFrom::kServer);  // both at home
  EXPECT_EQ(Flag(503), nullptr);
}

TEST_F(FlagCopies, EachReceiverOnlyInItsOwnRoleAndOnlyWithSaneNumbers) {
  // Red really carries a flag and is named by the drops below, so they are turned down for their
  // role or numbers, not for an unknown carrier.
  Tplayer& red = Carrier(1, 40, 1);
  for (const vrl::NetRole role : {vrl::NetRole::kLocal, vrl::NetRole::kServer}) {
    vrl::SetNetworkRole(role);
    vrl::ApplyFlagDrop(Drop(600, red.dxid), vrl::EventFrom::kServer);
    vrl::ApplyFlagDrop(vrl::FlagObjectMsg{.object = 601, .team = 1}, vrl::EventFrom::kServer);
  }
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  // A client that is not playing a demo ignores records from one, even though it would accept the
  // same drop from its server.
  vrl::ApplyFlagDrop(vrl::FlagDropRecord{Drop(602, red.dxid)}, vrl::EventFrom::kDemo);
  vrl::ApplyFlagDrop(vrl::FlagObjectRecord{vrl::FlagObjectMsg{.object = 603, .team = 1}}, vrl::EventFrom::kDemo);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  vrl::FlagDropMsg bad = Drop(604, red.dxid);
  bad.x = nan;
  vrl::ApplyFlagDrop(bad, vrl::EventFrom::kServer);
  bad = Drop(605, red.dxid);
  // Finite, unlike the NaN above, so this exercises the limit on size.
  bad.dy = 3e6f;
  vrl::ApplyFlagDrop(bad, vrl::EventFrom::kServer);
  vrl::ApplyFlagDrop(vrl::FlagObjectMsg{.object = 606, .team = 2}, vrl::EventFrom::kServer);
  EXPECT_EQ(CountFlags(0) + CountFlags(1), 0);
  // A refused drop must leave the carrier alone too: the checks come before the flag is taken from
  // him.
  EXPECT_EQ(red.flagcarrier, 1);
}

TEST_F(FlagCopies, AClientRecordsWhatItMadeWhileRecording) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  Rec().recording = true;
  Tplayer& red = Carrier(1, 40, 1);
  vrl::ApplyFlagDrop(Drop(700, red.dxid), vrl::EventFrom::kServer);
  vrl::ApplyFlagDrop(vrl::FlagObjectMsg{.object = 701, .team = 1, .x = 5, .y = 6}, vrl::EventFrom::kServer);
  const auto drops = All(Rec().records, vrl::DDEMO_FLAGDROP);
  const auto lying = All(Rec().records, vrl::DDEMO_FLAGOBJECT);
  ASSERT_EQ(drops.size(), 1u);
  ASSERT_EQ(lying.size(), 1u);
  // Record data has no leading kind byte, so the fields start at 0: object at 0, carrier or team
  // at 2, x at 4. In the messages sent to a joiner the same fields sit one byte later.
  EXPECT_EQ(Word(drops[0]->data, 0), 700);
  EXPECT_EQ(Word(drops[0]->data, 2), red.dxid);
  EXPECT_EQ(Real(drops[0]->data, 4), 160.5f);
  EXPECT_EQ(Word(lying[0]->data, 0), 701);
  EXPECT_EQ(Word(lying[0]->data, 2), 1);
  // A client sends nothing of it.
  EXPECT_TRUE(Rec().to_all.empty());
}

TEST_F(FlagCopies, AJoinerIsToldTheBasesScoresCarriersAndLyingFlags) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::SetFlag40State(false);
  vrl::MatchFlow().TeamScores[0] = 3;
  vrl::MatchFlow().TeamScores[1] = 2;
  Tplayer& a = Carrier(1, 40, 1);
  AddPlayer("idle", 10, 10, 42);
  Tplayer& b = Carrier(0, 43, 1);
  vrl::SendCtfStateTo("10.0.0.5", 3000);
  // One state message and one for each of the two carriers; the idle player adds none.
  ASSERT_EQ(Rec().to_address.size(), 3u);
  const auto& state = Rec().to_address[0];
  EXPECT_EQ(state.kind, vrl::MMP_CTFSTATE);
  EXPECT_TRUE(state.acknowledged);
  // After the kind come the blue base (0, flag away) and the red base (1, at home), then the
  // scores as low-byte-first words: 3, 0 is 3 and 2, 0 is 2.
  EXPECT_EQ(state.data, (std::vector<uint8_t>{vrl::MMP_CTFSTATE, 0, 1, 3, 0, 2, 0}));
  EXPECT_EQ(Rec().to_address[1].kind, vrl::MMP_FLAGCARRIER);
  EXPECT_EQ(Word(Rec().to_address[1].data, 1), a.dxid);
  EXPECT_EQ(Word(Rec().to_address[2].data, 1), b.dxid);

  TMonoSprite& f = LyingFlag(1, 800);
  f.x = 33;
  f.y = 44;
  f.dx = 0.5;
  vrl::SendFlagDropTo("10.0.0.5", 3000, f);
  ASSERT_EQ(Rec().to_address.size(), 4u);
  const auto& told = Rec().to_address[3].data;
  // 1 byte of kind, two 2-byte words (object, team) and four 4-byte floats (x, y, dx, dy): 1 + 4 +
  // 16 = 21.
  ASSERT_EQ(told.size(), 21u);
  EXPECT_EQ(told[0], vrl::MMP_FLAGOBJECT);
  EXPECT_EQ(Word(told, 1), 800);
  EXPECT_EQ(Word(told, 3), 1);
  EXPECT_EQ(Real(told, 5), 33.0f);
  EXPECT_EQ(Real(told, 9), 44.0f);
  EXPECT_EQ(Real(told, 13), 0.5f);

  // Only a server tells.
  for (const vrl::NetRole role : {vrl::NetRole::kLocal, vrl::NetRole::kClient}) {
    vrl::SetNetworkRole(role);
    vrl::SendCtfStateTo("10.0.0.5", 3000);
    vrl::SendFlagDropTo("10.0.0.5", 3000, f);
  }
  // Still the four messages sent as a server, so neither role added one.
  EXPECT_EQ(Rec().to_address.size(), 4u);
}

}  // namespace
}  // namespace itemtest
