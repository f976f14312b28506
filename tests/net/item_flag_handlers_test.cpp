// A client's handlers of its server's item, object, flag and domination
// messages, reached through the dispatcher: each kind lands in the world,
// only from the server's address and port and only on a client; a message
// with a field outside its table, the map or the finite numbers is dropped
// whole, with one line under `ps`.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/map_file.h"
#include "game/net/flag_handlers.h"
#include "game/net/item_handlers.h"
#include "game/protocol/protocol.h"
#include "game/world/items/dropped_items.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/ctf.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/state/match_state.h"
#include "tests/net/net_fixture.h"

namespace vrltest {
namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

constexpr const char* kServer = "10.0.0.9";
// Receive defaults to this address and port, which SetUp also stores as the client's server. A
// message sent with either one changed must be refused.
constexpr uint16_t kServerPort = 29991;
// Network ids, not slots: messages name players by these, and PlayerById looks them up. 999 stays
// unused so that tests can name a player who does not exist.
constexpr uint16_t kOwnId = 11, kRedId = 22, kBlueId = 33;

// Fixture of a client in a running game on a small map with three players. A test encodes a
// message, hands it to Receive as if it came off the wire, then reads the world's global state and
// the console lines that Receive returns.
class ItemFlagHandlers : public NetTest {
 protected:
  // The looping tests call this again by hand before each case, so it must bring back the same
  // starting world however the last case left it.
  void SetUp() override {
    NetTest::SetUp();
    vrl::RegisterItemHandlers();
    vrl::RegisterFlagHandlers();
    vrl::SetNetworkRole(vrl::NetRole::kClient);
    vrl::Net().ServerAddress = kServer;
    vrl::Net().ServerPort = kServerPort;
    // Item messages are ignored while the menu shows, as the last test checks, so with 1 here they
    // would change nothing.
    vrl::Frame().InMenu = 0;
    auto& g = vrl::Grid();
    // Valid columns are 0 to 19 and valid rows 0 to 29. The out-of-range cases send column 20 and
    // row 30, the first values past each edge.
    g.bricks_x = 20;
    g.bricks_y = 30;
    Cell(4, 5).code = vrl::BRICK_RAILGUN;
    // Not 0, so that a respawn, which sets it to 0, can be told from no change. A dropped message
    // must leave the 2.
    Cell(4, 5).countdown = 2;
    // This is the base that IsFlag40Home reports on; the red one at column 17 goes with
    // IsFlag41Home. In messages blue is team 0 and red is team 1.
    Cell(2, 20).code = vrl::BRICK_BLUE_FLAG;
    Cell(17, 20).code = vrl::BRICK_RED_FLAG;
    Cell(9, 9).code = vrl::BRICK_DOMINATION_POINT;
    // Neither team's number, so a capture by team 0 or by team 1 shows as a change.
    Cell(9, 9).state = 2;
    // The only player steered by this program; the red and blue ones are remote, so both sorts
    // receive items in the tests below.
    AddPlayer(kOwnId, 2, 0);
    AddPlayer(kRedId, 1, 1);
    AddPlayer(kBlueId, 0, 1);
  }
  // Column first, then row. It returns a reference, so tests can set a cell through it as well as
  // read it.
  static vrl::TMapCell& Cell(int x, int y) { return vrl::Grid().MapCells[x][y]; }
  static void AddPlayer(uint16_t id, uint8_t team, uint8_t remote) {
    vrl::Tplayer p;
    p.objname = "player";
    p.name = "p" + std::to_string(id);
    p.dxid = id;
    p.team = team;
    p.remote = remote;
    p.control = remote ? 255 : 0;
    p.health = 100;
    p.ip = kServer;
    p.port = kServerPort;
    vrl::RegisterPlayer(p);
  }
  // Delivers one datagram through the dispatcher and returns what it printed. The line count is
  // read before the delivery, so lines from earlier messages are left out.
  Lines Receive(const Bytes& m, const std::string& address = kServer, uint16_t port = kServerPort) {
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::BNET_VRL_ReceiveData(m.data(), address, m.size(), port);
    return PrintedSince(before);
  }
  // Counts the live objects of one kind whatever their ids, so a test can show that nothing at all
  // was created, where LiveObjectWithId would find just the id it is given.
  static int Objects(const char* kind) {
    int n = 0;
    for (int i = 0; i < vrl::kMaxObjects; ++i) {
      const vrl::TMonoSprite* o = vrl::GameObject(i);
      n += o->dead == vrl::kObjLive && o->objname == kind ? 1 : 0;
    }
    return n;
  }
};

// One message of each kind as its server sends it, and what it changes.
struct Event {
  const char* name;
  Bytes message;
  // Asked before and after the delivery: it must be false in the world SetUp builds and true once
  // the message is applied. A new row needs a change that SetUp's values do not already show.
  std::function<bool()> applied;
};

std::vector<Event> Events() {
  using namespace vrl;
  // The checks capture nothing and read the global state when called, so they stay valid across
  // SetUp. A domination score arrives as points and is stored three times as large: 10 and 4
  // become 30 and 12.
  return {
      {"item back", Encode(ItemRespawnMsg{.column = 4, .row = 5}), [] { return Grid().MapCells[4][5].countdown == 0; }},
      {"flag carrier", Encode(FlagCarrierMsg{.player = kRedId}), [] { return PlayerById(kRedId)->flagcarrier == 1; }},
      {"flag taken", Encode(FlagTakenMsg{.column = 2, .row = 20, .player = kRedId}),
       [] { return !IsFlag40Home() && PlayerById(kRedId)->flagcarrier == 1; }},
      {"ctf state", Encode(CtfStateMsg{.flag40_home = 0, .flag41_home = 1, .red_score = 3, .blue_score = 2}),
       [] {
         // TeamScores holds red at index 0 and blue at index 1, the reverse of the team numbers in
         // messages, where red is 1.
         return !IsFlag40Home() && IsFlag41Home() && MatchFlow().TeamScores[0] == 3 && MatchFlow().TeamScores[1] == 2;
       }},
      {"ctf score", Encode(CtfScoreMsg{.red_score = 4, .blue_score = 1}),
       [] { return MatchFlow().TeamScores[0] == 4 && MatchFlow().TeamScores[1] == 1; }},
      {"dom score", Encode(DomScoreMsg{.red_points = 10, .blue_points = 4}),
       [] { return MatchFlow().TeamScores[0] == 30 && MatchFlow().TeamScores[1] == 12; }},
      {"dom capture", Encode(DomCaptureMsg{.column = 9, .row = 9, .team = 1}),
       [] { return Grid().MapCells[9][9].state == 1; }},
      {"dom state", Encode(DomStateMsg{DomCaptureMsg{.column = 9, .row = 9, .team = 0}}),
       [] { return Grid().MapCells[9][9].state == 0; }},
      {"weapon drop",
       Encode(
           WeaponDropMsg{.weapon = WPN_ROCKET, .object = 700, .dropper = kRedId, .x = 90, .y = 80, .dx = 0, .dy = 0}),
       [] { return LiveObjectWithId(700, "weapon") != nullptr; }},
      {"lying powerup",
       Encode(PowerupObjectMsg{PowerupDropMsg{.seconds = 9, .powerup = 3, .object = 701, .x = 90, .y = 80}}),
       [] { return LiveObjectWithId(701, "powerup") != nullptr; }},
      {"lying flag", Encode(FlagObjectMsg{.object = 702, .team = 1, .x = 90, .y = 80}),
       [] { return LiveObjectWithId(702, "flag") != nullptr; }},
  };
}

TEST_F(ItemFlagHandlers, EachKindFromTheServerLandsInTheWorld) {
  for (const Event& e : Events()) {
    SetUp();
    // Without this check a row whose change was already there would pass even if its handler did
    // nothing.
    EXPECT_FALSE(e.applied()) << e.name;
    Receive(e.message);
    EXPECT_TRUE(e.applied()) << e.name;
  }
}

// Forged copies: from a third address, from the server's address on another
// port, or reaching a server or a local game: nothing, and no line.
TEST_F(ItemFlagHandlers, ForgedCopiesChangeNothingAndSayNothing) {
  // A row spoils one condition and keeps the others right, so a failure points at the check that
  // let the message in: address, port or role.
  struct Source {
    const char* what;
    const char* address;
    uint16_t port;
    vrl::NetRole role;
  } sources[] = {{"third address", "10.0.0.50", kServerPort, vrl::NetRole::kClient},
                 {"server address, other port", kServer, 4000, vrl::NetRole::kClient},
                 {"to a server", kServer, kServerPort, vrl::NetRole::kServer},
                 {"to a local game", kServer, kServerPort, vrl::NetRole::kLocal}};
  for (const Source& s : sources)
    for (const Event& e : Events()) {
      SetUp();
      // After SetUp, which makes the program a client again.
      vrl::SetNetworkRole(s.role);
      EXPECT_EQ(Receive(e.message, s.address, s.port), Lines{}) << s.what << ": " << e.name;
      EXPECT_FALSE(e.applied()) << s.what << ": " << e.name;
    }
}

TEST_F(ItemFlagHandlers, OutOfRangeFieldsDropTheMessageWholeWithOneLineUnderPs) {
  using namespace vrl;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Encoded with valid fields, then patched in place: byte 0 is the kind and byte 1 the weapon, so
  // the rest of the message stays well formed and the weapon alone can cause the drop.
  Bytes weapon200 = Encode(WeaponDropMsg{.weapon = 6, .object = 710, .dropper = kRedId, .x = 90, .y = 80});
  weapon200[1] = 200;
  Bytes powerup9 = Encode(PowerupDropMsg{.seconds = 9, .powerup = 3, .object = 711, .x = 90, .y = 80});
  // The powerup follows the seconds, so it is byte 2 here.
  powerup9[2] = 9;
  Bytes dom_score_high = Encode(DomScoreMsg{.red_points = 1, .blue_points = 1});
  // Low byte first: 0x56, 0x55 is 0x5556. Tripled it gives 65538, past the 65535 that 16 bits
  // hold, while 21845 would give exactly 65535.
  dom_score_high[1] = 0x56;  // 21846: three times it does not fit the score
  dom_score_high[2] = 0x55;
  Bytes return_team2 = Encode(FlagReturnMsg{.team = 1, .object = 702});
  return_team2[1] = 2;
  const struct {
    const char* name;
    // The last row, the short drop, ends after the object's id: 0xC6, 0x02 is 710, low byte first.
    // The dropper, position and speed are absent.
    Bytes message;
  } broken[] = {
      {"weapon 200", weapon200},
      {"NaN weapon position", Encode(WeaponDropMsg{.weapon = 6, .object = 712, .x = nan, .y = 80})},
      {"infinite flag speed", Encode(FlagDropMsg{.object = 713, .carrier = kRedId, .x = 1, .y = 1, .dx = inf})},
      {"NaN lying flag", Encode(FlagObjectMsg{.object = 714, .team = 0, .y = nan})},
      {"NaN rest", Encode(ItemRestMsg{.object = 700, .x = nan, .y = 0})},
      {"powerup 9", powerup9},
      {"item cell beyond the map's columns", Encode(ItemRespawnMsg{.column = 20, .row = 5})},
      {"item cell beyond the map's rows", Encode(ItemTakenMsg{.column = 4, .row = 30, .code = 5, .player = kOwnId})},
      {"domination cell beyond the map", Encode(DomCaptureMsg{.column = 200, .row = 9, .team = 1})},
      {"domination team 3", Encode(DomCaptureMsg{.column = 9, .row = 9, .team = 3})},
      {"domination score too high", dom_score_high},
      {"flag of team 2", return_team2},
      {"lying flag of team 2", Encode(FlagObjectMsg{.object = 715, .team = 2})},
      {"button state 2", Encode(ObjChangeStateMsg{.slot = 0, .state = 2})},
      {"short drop", Bytes{MMP_WEAPONDROP, 6, 0xC6, 0x02}},
  };
  for (const auto& b : broken) {
    SetUp();
    // The same message goes in twice without a SetUp between, first silently and then with its
    // line, so the checks at the end cover both deliveries.
    vrl::Net().ps = 0;
    EXPECT_EQ(Receive(b.message), Lines{}) << b.name;
    vrl::Net().ps = 1;
    const Lines lines = Receive(b.message);
    // An ASSERT, because the next line reads lines[1], which does not exist if the drop printed
    // nothing.
    ASSERT_EQ(lines.size(), 2u) << b.name;  // the trace of the arrival, then the drop
    // rfind from position 0 can match just at the start, so this tests the prefix and leaves the
    // reason after the colon open.
    EXPECT_EQ(lines[1].rfind("^5 Data dropped (10.0.0.9:29991): ", 0), 0u) << b.name << ": " << lines[1];
    EXPECT_EQ(Objects("weapon") + Objects("powerup") + Objects("flag"), 0) << b.name;
    EXPECT_EQ(Cell(4, 5).countdown, 2) << b.name;
    EXPECT_EQ(Cell(9, 9).state, 2) << b.name;
    EXPECT_EQ(vrl::MatchFlow().TeamScores[0], 0) << b.name;
  }
}

// Ids and slots that name nothing here: nothing at all.
TEST_F(ItemFlagHandlers, IdsOfNothingChangeNothing) {
  using namespace vrl;
  const Bytes nothing[] = {
      Encode(WeaponTakenMsg{.object = 999, .player = kOwnId}),
      Encode(PowerupTakenMsg{.object = 999, .player = kOwnId}),
      Encode(FlagPickupMsg{.object = 999, .player = kRedId}),
      Encode(FlagReturnMsg{.team = 0, .object = 999}),
      Encode(FlagMoveMsg{.object = 999, .x = 1, .y = 2}),
      Encode(FlagCaptureMsg{.player = 999}),
      Encode(FlagCarrierMsg{.player = 999}),
      Encode(FlagTakenMsg{.column = 2, .row = 20, .player = 999}),
      Encode(FlagTakenMsg{.column = 3, .row = 20, .player = kRedId}),  // no base there
      Encode(ObjChangeStateMsg{.slot = 17, .state = 1}),
      Encode(PowerupSoonMsg{.column = 4, .row = 5}),  // a railgun cell
  };
  for (const Bytes& m : nothing) {
    SetUp();
    // The blue flag starts at home, so a flag-taken message applied by mistake would empty the
    // base and fail the check below.
    SetFlag40State(true);
    // The unary plus turns the kind byte into an int, so a failure prints its number and not a
    // character.
    EXPECT_EQ(Receive(m), Lines{}) << +m[0];
    EXPECT_TRUE(IsFlag40Home()) << +m[0];
    for (uint16_t id : {kOwnId, kRedId, kBlueId}) EXPECT_EQ(PlayerById(id)->flagcarrier, 0) << +m[0];
  }
}

TEST_F(ItemFlagHandlers, ATakenWeaponAndAPowerupGoToThePlayerTheServerNamed) {
  using namespace vrl;
  Receive(Encode(WeaponDropMsg{.weapon = WPN_RAILGUN, .object = 720, .dropper = kRedId, .x = 90, .y = 80}));
  Receive(Encode(PowerupDropMsg{.seconds = 12, .powerup = PW_HASTE, .object = 721, .dropper = kRedId, .x = 9, .y = 8}));
  // The rest message moves the lying weapon to its final place and stops it: x goes from 90 to 95
  // and dy must be 0.
  Receive(Encode(ItemRestMsg{.object = 720, .x = 95, .y = 81}));
  const TMonoSprite* w = LiveObjectWithId(720, "weapon");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->x, 95.0);
  EXPECT_EQ(w->dy, 0.0);
  Receive(Encode(WeaponTakenMsg{.object = 720, .player = kOwnId}));
  Receive(Encode(PowerupTakenMsg{.object = 721, .player = kBlueId}));
  EXPECT_EQ(Objects("weapon") + Objects("powerup"), 0);
  EXPECT_EQ(PlayerById(kOwnId)->has_rg, 1);
  // The 12 seconds come from the drop message; the taken message sets just the object and the
  // player, so the lying powerup has to keep its time until then.
  EXPECT_EQ(PlayerById(kBlueId)->haste, 12);
  // The second copy of the taken message finds nothing.
  PlayerById(kOwnId)->ammo[WPN_RAILGUN] = 0;
  // The ammo was set to 0 just before, so a second grant would show. The object is gone, and its
  // id must no longer give anything.
  Receive(Encode(WeaponTakenMsg{.object = 720, .player = kOwnId}));
  EXPECT_EQ(PlayerById(kOwnId)->ammo[WPN_RAILGUN], 0);
}

TEST_F(ItemFlagHandlers, FlagsMoveBetweenBaseCarrierAndFieldAsTheServerSays) {
  using namespace vrl;
  Tplayer& red = *PlayerById(kRedId);
  Receive(Encode(FlagTakenMsg{.column = 2, .row = 20, .player = kRedId}));
  // The drop does two things: it takes the flag from the carrier and creates a lying flag under id
  // 730, which the move and the pickup then refer to.
  Receive(Encode(FlagDropMsg{.object = 730, .carrier = kRedId, .x = 50, .y = 60, .dx = 1, .dy = -1}));
  EXPECT_EQ(red.flagcarrier, 0);
  ASSERT_NE(LiveObjectWithId(730, "flag"), nullptr);
  Receive(Encode(FlagMoveMsg{.object = 730, .x = 70, .y = 64}));
  EXPECT_EQ(LiveObjectWithId(730, "flag")->x, 70.0);
  // The drop gave it a dx of 1; a move message also stops the flag, so it does not drift on from
  // the place the server gave.
  EXPECT_EQ(LiveObjectWithId(730, "flag")->dx, 0.0);
  Receive(Encode(FlagPickupMsg{.object = 730, .player = kRedId}));
  EXPECT_EQ(red.flagcarrier, 1);
  // A pickup must remove the lying object as it marks the carrier, or the flag would be in two
  // places.
  EXPECT_EQ(LiveObjectWithId(730, "flag"), nullptr);
  // The red capturer brought the blue flag home.
  Receive(Encode(FlagCaptureMsg{.player = kRedId}));
  EXPECT_EQ(red.flagcarrier, 0);
  EXPECT_TRUE(IsFlag40Home());
  // A lying red flag returned: its base holds it again, with the line.
  SetFlag41State(false);
  // No message took the red flag in this test, so its base was emptied by hand; otherwise the
  // return would have nothing to show.
  Receive(Encode(FlagObjectMsg{.object = 731, .team = 1, .x = 5, .y = 5}));
  EXPECT_EQ(Receive(Encode(FlagReturnMsg{.team = 1, .object = 731})), Lines{"^5RED flag returned to base!"});
  EXPECT_TRUE(IsFlag41Home());
  EXPECT_EQ(LiveObjectWithId(731, "flag"), nullptr);
  // A capture on a client is the server's word only: no match end here.
  EXPECT_EQ(MatchFlow().MatchOver, 0);
}

TEST_F(ItemFlagHandlers, WhileTheMenuShowsItemsWaitButObjectStatesPass) {
  using namespace vrl;
  auto& so = SpecialObjs();
  so.SpecialObjects[0] = TSpecialObject{};
  so.SpecialObjects[0].active = 1;
  so.SpecialObjects[0].objtype = SOBJ_DOOR;
  // Slot 0 must take the message below with this at 0, so a slot check against it has to include
  // the value itself.
  so.SpecialObjectMax = 0;
  Frame().InMenu = 1;
  // The respawn must be ignored under both values of pr. The cell is not reset between the rounds,
  // so its 2 has to survive both.
  for (const uint8_t pr : {1, 0}) {
    Net().pr = pr;
    Receive(Encode(ItemRespawnMsg{.column = 4, .row = 5}));
    EXPECT_EQ(Cell(4, 5).countdown, 2) << +pr;
  }
  Net().pr = 1;
  // The menu still shows here: unlike an item, a door that missed its state would stand
  // differently from the server's.
  Receive(Encode(ObjChangeStateMsg{.slot = 0, .state = 1}));
  EXPECT_EQ(so.SpecialObjects[0].target, 1);  // the door's state word: closed
}

}  // namespace
}  // namespace vrltest
