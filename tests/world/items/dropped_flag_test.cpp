// A lying capture-the-flag flag: taken by an enemy, returned by its own
// team, sent home by lava or time, falling and settling.
#include "game/world/items/dropped_flag.h"

#include "game/protocol/sounds.h"
#include "game/world/items/item_pickup.h"
#include "tests/world/fixtures/item_fixture.h"

namespace itemtest {
namespace {

using vrl::TMonoSprite;
using vrl::Tplayer;

// Tests put flags and players straight into the world tables with the two helpers, then call the
// flag's think or draw function themselves, so the world advances only by the calls a test makes.
class FlagTest : public ItemTest {
 protected:
  // The slot is overwritten with a fresh sprite first, so fields not set here start at their
  // defaults. A counter of 1000 keeps the time limit out of tests that do not lower it.
  static TMonoSprite& Flag(uint8_t team, double x, double y) {
    TMonoSprite* o = vrl::FindFreeObject();
    *o = TMonoSprite{};
    o->objname = "flag";
    o->param = team;
    o->x = x;
    o->y = y;
    o->counter = 1000;
    o->gravity = 5;
    return *o;
  }
  // AddPlayer registers everyone with team 2. The team is changed through the returned reference,
  // so it counts from the next think call on.
  static Tplayer& Player(uint8_t team, double x, double y, uint16_t id) {
    Tplayer& p = AddPlayer("p", x, y, id);
    p.team = team;
    return p;
  }
};

TEST_F(FlagTest, TheLowerSlotDecidesBetweenTwoTouchingPlayers) {
  struct Case {
    uint8_t first_team;
    bool taken;
  } cases[] = {{1, true}, {0, false}};
  for (const Case& c : cases) {
    // Both tables are emptied so that the first player registered comes first again in the second
    // case. The sounds are cleared because exactly one is expected per case.
    vrl::ResetPlayers();
    vrl::ResetGameObjects();
    Rec().sounds.clear();
    TMonoSprite& f = Flag(0, 200, 150);
    Tplayer& first = Player(c.first_team, 205, 120, 3);
    Tplayer& second = Player(1 - c.first_team, 195, 100, 4);
    vrl::FlagObjectThink(f);
    EXPECT_EQ(f.dead, vrl::kObjFree);
    EXPECT_EQ(first.flagcarrier, c.taken ? 1 : 0);
    EXPECT_EQ(first.frags, c.taken ? 0 : 1);
    // The second player touches the flag too and belongs to the other team, yet gets neither flag
    // nor point: the first match ends the search.
    EXPECT_EQ(second.flagcarrier + second.frags, 0);
    EXPECT_EQ(CountSound(c.taken ? vrl::SND_FLAGTK : vrl::SND_FLAGRET), 1);
  }
}

TEST_F(FlagTest, DeadOrBlockedPlayersNeitherTakeNorReturn) {
  TMonoSprite& f = Flag(0, 200, 150);
  Tplayer& dead = Player(1, 200, 120, 3);
  dead.health = 0;
  Tplayer& blocked = Player(0, 200, 120, 4);
  blocked.pickupblock = 9;
  Tplayer& far = Player(1, 200, 80, 5);  // the flag lies 70 px below him
  // The dead and the blocked player both stand 30 px above the flag, a distance at which the
  // previous test's first player touches it, so only their state keeps it lying.
  vrl::FlagObjectThink(f);
  EXPECT_EQ(f.dead, vrl::kObjLive);
  EXPECT_EQ(dead.flagcarrier + blocked.frags + far.flagcarrier, 0);
}

TEST_F(FlagTest, LavaAndTimeSendTheFlagHome) {
  SetCell(6, 9, vrl::BRICK_LAVA);
  // Cells are 32 x 16 px, so this is pixel (196, 148), 4 px inside the lava cell (6, 9).
  TMonoSprite& burnt = Flag(1, 6 * 32 + 4, 9 * 16 + 4);
  vrl::FlagObjectThink(burnt);
  EXPECT_EQ(burnt.dead, vrl::kObjFree);
  EXPECT_EQ(CountSound(vrl::SND_FLAGRET), 1);
  TMonoSprite& old = Flag(0, 300, 14 * 16 - 3);
  // With a counter of 2 the flag survives two calls and goes on the third.
  old.counter = 2;
  vrl::FlagObjectThink(old);
  vrl::FlagObjectThink(old);
  EXPECT_EQ(old.dead, vrl::kObjLive);
  vrl::FlagObjectThink(old);
  EXPECT_EQ(old.dead, vrl::kObjFree);
  // A copy decides nothing: it only falls.
  TMonoSprite& copy = Flag(0, 6 * 32 + 4, 9 * 16 + 4);
  copy.remotecopy = 1;
  vrl::FlagObjectThink(copy);
  EXPECT_EQ(copy.dead, vrl::kObjLive);
}

TEST_F(FlagTest, AThrownFlagTurnsAtTheCeilingAndRestsOnTheFloor) {
  TMonoSprite& f = Flag(0, 300, 30);
  f.dy = -3;
  f.dx = 1;
  vrl::FlagObjectThink(f);
  EXPECT_GT(f.dy, 0);  // the border row is within 12 px above: turned down
  for (int i = 0; i < 300; ++i) vrl::FlagObjectThink(f);
  EXPECT_EQ(f.dx, 0.0);
  EXPECT_EQ(f.dy, 0.0);
  EXPECT_EQ(f.subkind, 1);
  // Row 13 is the last open row and starts at pixel 208, so the flag has come down all the way.
  EXPECT_GT(f.y, 13 * 16);
}

TEST_F(FlagTest, DrawnMirroredWhenFacingTheOtherWay) {
  TMonoSprite& red = Flag(1, 200, 150);
  red.param2 = 1;
  // A constant frame makes the expected pattern computable: 14 + 5 = 19.
  vrl::WorldToFrame().FlagAnimFrame = [] { return uint8_t{5}; };
  vrl::FlagObjectDraw(red);
  ASSERT_EQ(Rec().draws.size(), 1u);
  EXPECT_EQ(Rec().draws[0].image, 47);
  EXPECT_EQ(Rec().draws[0].pattern, 14 + 5);
  EXPECT_EQ(Rec().draws[0].x, 188);
  EXPECT_EQ(Rec().draws[0].angle, 52);
  EXPECT_EQ(Rec().draws[0].effect, 0x202u);
}

}  // namespace
}  // namespace itemtest
