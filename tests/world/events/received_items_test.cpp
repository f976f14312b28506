// A client's copy of the item cells and map objects, moved only by its
// server's word: an item back, an item taken (by whom, and what the client's
// own player gets from it), and the states of buttons and doors.
#include <gtest/gtest.h>

#include "common/map_file.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/items/item_pickup.h"
#include "game/world/items/map_objects.h"
#include "tests/world/fixtures/item_fixture.h"

namespace itemtest {
namespace {

// The server's message that a cell's item is back, as a client applies it.
void Respawn(int column, int row) {
  vrl::ApplyItemRespawn(vrl::ItemRespawnMsg{.column = static_cast<uint8_t>(column), .row = static_cast<uint8_t>(row)},
                        vrl::EventFrom::kServer);
}

// The server's message that a cell's item was taken, as a client applies it.
void TakenByServersWord(int column, int row, uint8_t code, uint16_t player) {
  vrl::ApplyItemTaken(
      vrl::ItemTakenMsg{
          .column = static_cast<uint8_t>(column), .row = static_cast<uint8_t>(row), .code = code, .player = player},
      vrl::EventFrom::kServer);
}

using vrl::Tplayer;

class ReceivedItems : public ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    vrl::SetNetworkRole(vrl::NetRole::kClient);
    Rec().recording = true;
  }
  // This client's own player (first local player).
  static Tplayer& Own(uint16_t dxid = 11) {
    Tplayer& p = AddPlayer("own", 100, 100, dxid);
    p.remote = 0;
    p.control = 0;
    return p;
  }
  static Tplayer& Other(uint16_t dxid = 22) {
    Tplayer& p = AddPlayer("other", 200, 100, dxid);
    p.remote = 1;
    p.control = 255;
    return p;
  }
  // An item cell the server has told taken (a client's cells start so).
  static vrl::TMapCell& TakenCell(int x, int y, uint8_t code) {
    vrl::TMapCell& c = SetCell(x, y, code);
    c.countdown = 2;
    return c;
  }
};

TEST_F(ReceivedItems, ACellGoesAndComesBackOnlyWhenTheServerSays) {
  vrl::TMapCell& cell = TakenCell(4, 5, vrl::BRICK_RAILGUN);
  for (const uint8_t fade : {0, 1}) {
    vrl::Vars().r_alphaitemsrespawn = fade;
    cell.countdown = 2;
    Rec().records.clear();
    Respawn(4, 5);
    EXPECT_EQ(cell.countdown, 0);
    EXPECT_EQ(cell.animphase, fade ? 0 : 255);
  }
  TakenByServersWord(4, 5, vrl::BRICK_RAILGUN, 0);
  EXPECT_EQ(cell.countdown, 2);
  EXPECT_EQ(CountSound(vrl::SND_WPKUP), 1);
  ASSERT_EQ(All(Rec().records, vrl::DDEMO_PICKUP).size(), 1u);
  // The second copy of the message, 1200 ms later: nothing, not even a sound.
  TakenByServersWord(4, 5, vrl::BRICK_RAILGUN, 0);
  EXPECT_EQ(CountSound(vrl::SND_WPKUP), 1);
  EXPECT_EQ(All(Rec().records, vrl::DDEMO_PICKUP).size(), 1u);
  // A client never counts a cell down itself.
  for (int i = 0; i < 3000; ++i) vrl::ItemCellTick(4, 5);
  EXPECT_EQ(cell.countdown, 2);
}

TEST_F(ReceivedItems, CellsWithoutAnItemOrOutsideTheMapOrAnotherRoleChangeNothing) {
  vrl::TMapCell& empty = PlainCell(3, 3, 0, 0);
  empty.countdown = 7;
  Respawn(3, 3);
  TakenByServersWord(3, 3, vrl::BRICK_MEGAHEALTH, 0);
  EXPECT_EQ(empty.countdown, 7);
  Respawn(250, 3);
  TakenByServersWord(3, 250, vrl::BRICK_MEGAHEALTH, 0);
  Respawn(-1, 3);
  vrl::TMapCell& cell = TakenCell(5, 5, vrl::BRICK_MEGAHEALTH);
  for (const vrl::NetRole role : {vrl::NetRole::kLocal, vrl::NetRole::kServer}) {
    vrl::SetNetworkRole(role);
    Respawn(5, 5);
    EXPECT_EQ(cell.countdown, 2) << +vrl::RoleByte(role);
  }
  EXPECT_TRUE(Rec().sounds.empty());
  EXPECT_TRUE(Rec().records.empty());
}

constexpr uint8_t kSlugs = 13;  // the railgun's ammunition cell

// What the own player gets, by item: the server will not tell it.
TEST_F(ReceivedItems, TheOwnPlayerTakesTheItemsEffect) {
  struct Case {
    const char* what;
    uint8_t code;
    int health, armor;
    uint8_t slugs, owns_rail;
    int want_health, want_armor;
    uint8_t want_slugs, want_owns_rail;
    bool weapon_bar;
  } cases[] = {
      {"mega at 150", vrl::BRICK_MEGAHEALTH, 150, 0, 0, 0, 200, 0, 0, 0, false},
      {"mega at 199", vrl::BRICK_MEGAHEALTH, 199, 0, 0, 0, 200, 0, 0, 0, false},
      {"mega at 200", vrl::BRICK_MEGAHEALTH, 200, 0, 0, 0, 200, 0, 0, 0, false},
      {"+25 at 100", vrl::BRICK_HEALTH_25, 100, 0, 0, 0, 100, 0, 0, 0, false},
      {"+25 at 90", vrl::BRICK_HEALTH_25, 90, 0, 0, 0, 100, 0, 0, 0, false},
      {"+5 at 199", vrl::BRICK_HEALTH_5, 199, 0, 0, 0, 200, 0, 0, 0, false},
      {"shard at 198", vrl::BRICK_SHARD, 100, 198, 0, 0, 100, 200, 0, 0, false},
      {"red armor at 150", vrl::BRICK_RED_ARMOR, 100, 150, 0, 0, 100, 200, 0, 0, false},
      {"yellow armor when dead", vrl::BRICK_YELLOW_ARMOR, 0, 20, 0, 0, 0, 20, 0, 0, false},
      {"rail owned, 12 slugs", vrl::BRICK_RAILGUN, 100, 0, 12, 1, 100, 0, 13, 1, false},
      {"rail new, 3 slugs", vrl::BRICK_RAILGUN, 100, 0, 3, 0, 100, 0, 10, 1, true},
      {"rail when dead", vrl::BRICK_RAILGUN, 0, 0, 3, 0, 0, 0, 10, 1, true},
      {"slugs at 99", kSlugs, 100, 0, 99, 0, 100, 0, 100, 0, false},
      {"slugs at 100", kSlugs, 100, 0, 100, 0, 100, 0, 100, 0, false},
  };
  vrl::Vars().weapbartime = 90;
  for (const Case& c : cases) {
    vrl::ResetPlayers();
    vrl::ControlFrame().WeaponBarTime1 = 0;
    Rec().bar_flashes.clear();
    Tplayer& own = Own();
    own.health = c.health;
    own.armor = c.armor;
    own.ammo[vrl::WPN_RAILGUN] = c.slugs;
    own.has_rg = c.owns_rail;
    TakenCell(6, 6, c.code).countdown = 0;
    TakenByServersWord(6, 6, c.code, own.dxid);
    EXPECT_EQ(own.health, c.want_health) << c.what;
    EXPECT_EQ(own.armor, c.want_armor) << c.what;
    EXPECT_EQ(own.ammo[vrl::WPN_RAILGUN], c.want_slugs) << c.what;
    EXPECT_EQ(own.has_rg, c.want_owns_rail) << c.what;
    EXPECT_EQ(vrl::ControlFrame().WeaponBarTime1, c.weapon_bar ? 90 : 0) << c.what;
    EXPECT_EQ(Rec().bar_flashes, std::vector<int>{1}) << c.what;
  }
}

TEST_F(ReceivedItems, APowerupGoesToWhoeverTookItTheRestOnlyToTheOwnPlayer) {
  Tplayer& own = Own();
  Tplayer& other = Other();
  other.health = 50;
  const Tplayer before = other;
  TakenCell(7, 7, vrl::BRICK_QUADDAMAGE).countdown = 0;
  TakenByServersWord(7, 7, vrl::BRICK_QUADDAMAGE, other.dxid);
  EXPECT_EQ(other.quad, 31);
  EXPECT_EQ(own.quad, 0);
  const auto taken = All(Rec().records, vrl::DDEMO_ITEMTAKEN);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(Word(taken[0]->data, 0), other.dxid);
  EXPECT_EQ(taken[0]->data[2], 5);  // quad's number in the record
  EXPECT_EQ(taken[0]->data[3], 31);
  // A health item taken by someone else gives the own player nothing, and
  // the other player's copy nothing either (its vitals come from the server).
  TakenCell(8, 7, vrl::BRICK_MEGAHEALTH).countdown = 0;
  own.health = 100;
  TakenByServersWord(8, 7, vrl::BRICK_MEGAHEALTH, other.dxid);
  EXPECT_EQ(own.health, 100);
  EXPECT_EQ(other.health, before.health);
  EXPECT_EQ(other.armor, before.armor);
  EXPECT_TRUE(Rec().bar_flashes.empty());
}

class ReceivedObjects : public ReceivedItems {
 protected:
  static vrl::TSpecialObject& Door(uint16_t x, uint16_t y, uint16_t len, uint16_t orientation) {
    vrl::TSpecialObject& d = AddObject(vrl::SOBJ_DOOR, x, y);
    vrl::sobj::DoorLength(d) = len;
    vrl::sobj::Orientation(d) = orientation;
    vrl::sobj::Closed(d) = 0;
    return d;
  }
  static vrl::TMonoSprite& Corpse(double x, double y) {
    vrl::TMonoSprite* o = vrl::NewLiveObject("corpse");
    o->x = x;
    o->y = y;
    return *o;
  }
};

TEST_F(ReceivedObjects, AButtonTakesItsPressedStateOnce) {
  vrl::TSpecialObject& b = AddObject(vrl::SOBJ_BUTTON, 3, 4);
  vrl::ReceiveObjectState(0, 1);
  EXPECT_EQ(vrl::sobj::Pressed(b), 1);
  vrl::ReceiveObjectState(0, 1);
  EXPECT_EQ(CountSound(vrl::SND_BUTTON), 1);
  vrl::ReceiveObjectState(0, 0);
  EXPECT_EQ(vrl::sobj::Pressed(b), 0);
  EXPECT_EQ(CountSound(vrl::SND_BUTTON), 1);
  // Every message leaves its record, a repeated state too.
  EXPECT_EQ(All(Rec().records, vrl::DDEMO_OBJCHANGESTATE).size(), 3u);
}

TEST_F(ReceivedObjects, ADoorMovesWithItsSoundAndAClosingOneClearsCorpses) {
  vrl::Vars().doorsounds = 1;
  vrl::TSpecialObject& across = Door(5, 6, 3, 0);            // cells 5..7 of row 6
  vrl::TMonoSprite& under = Corpse(9 * 32 + 4, 5 * 16 + 4);  // column len + 1 further, row above
  vrl::TMonoSprite& beyond = Corpse(10 * 32 + 16, 6 * 16 + 8);
  vrl::ReceiveObjectState(0, 1);
  EXPECT_EQ(vrl::sobj::Closed(across), 1);
  EXPECT_EQ(vrl::sobj::Nowanim(across), 6);
  EXPECT_EQ(under.dead, vrl::kObjFree);
  EXPECT_EQ(beyond.dead, vrl::kObjLive);
  EXPECT_EQ(CountSound(vrl::SND_DR1_END), 1);
  vrl::ReceiveObjectState(0, 1);  // already closed
  EXPECT_EQ(CountSound(vrl::SND_DR1_END), 1);
  vrl::ReceiveObjectState(0, 0);
  EXPECT_EQ(vrl::sobj::Closed(across), 0);
  EXPECT_EQ(CountSound(vrl::SND_DR1_STRT), 1);

  vrl::TSpecialObject& down = Door(12, 3, 2, 1);              // rows 3..4 of column 12
  vrl::TMonoSprite& below = Corpse(12 * 32 + 8, 6 * 16 + 8);  // row len + 1 further
  vrl::TMonoSprite& aside = Corpse(13 * 32 + 16, 4 * 16 + 8);
  vrl::ReceiveObjectState(1, 1);
  EXPECT_EQ(vrl::sobj::Closed(down), 1);
  EXPECT_EQ(below.dead, vrl::kObjFree);
  EXPECT_EQ(aside.dead, vrl::kObjLive);
}

TEST_F(ReceivedObjects, SlotsTheMapDoesNotUseChangeNothing) {
  vrl::TSpecialObject& b = AddObject(vrl::SOBJ_BUTTON, 3, 4);
  for (const int slot : {1, 200, 255, -1, 256}) vrl::ReceiveObjectState(slot, 1);
  EXPECT_EQ(vrl::sobj::Pressed(b), 0);
  EXPECT_TRUE(Rec().sounds.empty());
  EXPECT_TRUE(Rec().records.empty());
}

}  // namespace
}  // namespace itemtest
