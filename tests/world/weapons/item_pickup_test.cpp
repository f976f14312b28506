// Items in item cells: what each item gives, when it is refused, when it
// comes back, who may take it, and how a pick-up is announced.
#include "game/world/items/item_pickup.h"

#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/weapons/auto_switch.h"
#include "tests/world/fixtures/item_fixture.h"

namespace itemtest {
namespace {

using vrl::Tplayer;

// The walker stands at x 176, the middle of column 5, and y 97. That y is itself in row 6 (96 to
// 111), so the feet in row 7 and the head in row 4 are reached by offsets from it.
class PickupTest : public ItemTest {
 protected:
  // A player standing with its feet in cell (5, 7).
  static Tplayer& Walker() { return AddPlayer("p", 5 * 32 + 16, 7 * 16 - 15, 3); }
};

// One row of the item table. prepare sets the player up before the pick-up, and value folds the
// result into one number: for weapons it is the owned flag times 1000 plus the ammunition, so 1010
// means owned with 10 rounds.
struct ItemCase {
  const char* what;
  uint8_t code;
  void (*prepare)(Tplayer&);
  int (*value)(const Tplayer&);
  int expected;
  int respawn;  // 0: the item is refused and stays
};

// A weapon is taken even when its ammunition is full, while an ammunition box at the cap is
// refused and stays. An owned shotgun with 40 rounds gains one, not another 10. Health code 20
// stops at 100, but 19 and 22 go up to 200. A powerup sets its time instead of adding to it: haste
// goes from 40 to 31.
const ItemCase kItemCases[] = {
    {"new shotgun", 1, [](Tplayer&) {}, [](const Tplayer& p) { return p.has_sg * 1000 + p.ammo[2]; }, 1010, 1000},
    {"owned full shotgun", 1, [](Tplayer& p) { p.has_sg = 1, p.ammo[2] = 100; },
     [](const Tplayer& p) { return int{p.ammo[2]}; }, 100, 1000},
    {"owned shotgun", 1, [](Tplayer& p) { p.has_sg = 1, p.ammo[2] = 40; },
     [](const Tplayer& p) { return int{p.ammo[2]}; }, 41, 1000},
    {"shaft over minimum", 4, [](Tplayer& p) { p.ammo[5] = 150; },
     [](const Tplayer& p) { return p.has_sh * 1000 + p.ammo[5]; }, 1150, 2000},
    {"railgun", 5, [](Tplayer&) {}, [](const Tplayer& p) { return p.has_rg * 1000 + p.ammo[6]; }, 1010, 1500},
    {"bfg", 7, [](Tplayer&) {}, [](const Tplayer& p) { return p.has_bfg * 1000 + p.ammo[8]; }, 1015, 5000},
    {"bullets to the cap", 8, [](Tplayer& p) { p.ammo[1] = 195; }, [](const Tplayer& p) { return int{p.ammo[1]}; }, 200,
     1000},
    {"bullets at the cap", 8, [](Tplayer& p) { p.ammo[1] = 200; }, [](const Tplayer& p) { return int{p.ammo[1]}; }, 200,
     0},
    {"cells", 14, [](Tplayer& p) { p.ammo[7] = 10; }, [](const Tplayer& p) { return int{p.ammo[7]}; }, 40, 1000},
    {"bfg ammo", 15, [](Tplayer& p) { p.ammo[8] = 45; }, [](const Tplayer& p) { return int{p.ammo[8]}; }, 50, 3000},
    {"shard", 16, [](Tplayer& p) { p.armor = 198; }, [](const Tplayer& p) { return p.armor; }, 200, 1000},
    {"yellow armour", 17, [](Tplayer&) {}, [](const Tplayer& p) { return p.armor; }, 50, 1500},
    {"red armour", 18, [](Tplayer& p) { p.armor = 150; }, [](const Tplayer& p) { return p.armor; }, 200, 1500},
    {"armour full", 18, [](Tplayer& p) { p.armor = 200; }, [](const Tplayer& p) { return p.armor; }, 200, 0},
    {"health 5", 19, [](Tplayer& p) { p.health = 199; }, [](const Tplayer& p) { return p.health; }, 200, 1000},
    {"health 25", 20, [](Tplayer& p) { p.health = 99; }, [](const Tplayer& p) { return p.health; }, 100, 1000},
    {"health 25 at 100", 20, [](Tplayer&) {}, [](const Tplayer& p) { return p.health; }, 100, 0},
    {"health 50", 21, [](Tplayer& p) { p.health = 40; }, [](const Tplayer& p) { return p.health; }, 90, 1500},
    {"megahealth", 22, [](Tplayer& p) { p.health = 150; }, [](const Tplayer& p) { return p.health; }, 200, 3000},
    {"megahealth at 200", 22, [](Tplayer& p) { p.health = 200; }, [](const Tplayer& p) { return p.health; }, 200, 0},
    {"regeneration", 23, [](Tplayer&) {}, [](const Tplayer& p) { return int{p.regen}; }, 31, 6000},
    {"battle suit", 24, [](Tplayer&) {}, [](const Tplayer& p) { return int{p.battle}; }, 31, 6000},
    {"haste replaces", 25, [](Tplayer& p) { p.haste = 40; }, [](const Tplayer& p) { return int{p.haste}; }, 31, 6000},
    {"quad", 26, [](Tplayer&) {}, [](const Tplayer& p) { return int{p.quad}; }, 31, 6000},
    {"flight", 27, [](Tplayer&) {}, [](const Tplayer& p) { return int{p.fly}; }, 31, 6000},
    {"invisibility", 28, [](Tplayer&) {}, [](const Tplayer& p) { return int{p.invis}; }, 31, 6000},
    {"trix grenades", 29, [](Tplayer&) {}, [](const Tplayer& p) { return p.has_gl * 1000 + p.ammo[3]; }, 1001, 65535},
    {"trix rockets", 30, [](Tplayer& p) { p.ammo[4] = 100; },
     [](const Tplayer& p) { return p.has_rl * 1000 + p.ammo[4]; }, 1100, 65535},
};

TEST_F(PickupTest, EachItemChangesItsValuesAndStartsItsRespawn) {
  for (const ItemCase& c : kItemCases) {
    SCOPED_TRACE(c.what);
    // The rows share one cell and one fixture, so the players and the recorded flashes are
    // cleared, and the cell is set anew, before each row.
    vrl::ResetPlayers();
    Rec().bar_flashes.clear();
    vrl::TMapCell& cell = SetCell(5, 7, c.code);
    Tplayer& p = Walker();
    c.prepare(p);
    // Read after prepare, which may itself set health or armour. The comparison below leaves out
    // codes 16 to 22, the items that are meant to change these two.
    const int health = p.health, armor = p.armor;
    vrl::PickupItems(p);
    EXPECT_EQ(c.value(p), c.expected);
    // The countdown doubles as the sign that the item is gone: 0 means it lies in the cell, so a
    // refused item must leave it at 0 and flash nothing.
    EXPECT_EQ(cell.countdown, c.respawn);
    EXPECT_EQ(Rec().bar_flashes.size(), c.respawn ? 1u : 0u);
    // Nothing else moves: weapons and ammunition leave health and armour.
    if (c.code <= 15 || c.code >= 23) {
      EXPECT_EQ(p.health, health);
      EXPECT_EQ(p.armor, armor);
    }
  }
}

// Health goes 50, 75, 75, 100. The second try finds the countdown running and gives nothing; each
// tick takes one off, so after 1000 ticks the item can be taken again.
TEST_F(PickupTest, ATakenItemIsGoneUntilItsCountdownRunsOut) {
  vrl::TMapCell& cell = SetCell(5, 7, 20);
  Tplayer& p = Walker();
  p.health = 50;
  vrl::PickupItems(p);
  EXPECT_EQ(p.health, 75);
  vrl::PickupItems(p);
  EXPECT_EQ(p.health, 75);
  for (int i = 0; i < 1000; ++i) vrl::ItemCellTick(5, 7);
  EXPECT_EQ(cell.countdown, 0);
  vrl::PickupItems(p);
  EXPECT_EQ(p.health, 100);
}

TEST_F(PickupTest, FeetRowFirstThenHead) {
  // Messages go out in the server role, and they are needed here: armour ends at 50 + 5 = 55 in
  // either order, so the row in byte 2 of the two messages is what proves that the feet came
  // first.
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  SetCell(5, 7, 17);  // feet
  SetCell(5, 4, 16);  // head
  Tplayer& p = Walker();
  vrl::PickupItems(p);
  EXPECT_EQ(p.armor, 55);
  const auto taken = All(Rec().to_all, vrl::MMP_ITEMTAKEN);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0]->data[2], 7);
  EXPECT_EQ(taken[1]->data[2], 4);
}

// Each case changes one condition of an otherwise normal match. The limits are tested from both
// sides: 150 frames of warm-up left refuses and 151 allows, frame 9 refuses and frame 10 allows.
// The warm-up rule binds a server but not a local game, and pickupblock binds a remote player but
// not a local one.
TEST_F(PickupTest, NobodyTakesItemsWhileTheRulesSayNo) {
  struct Case {
    const char* what;
    void (*set)(Tplayer&);
    bool taken;
  } cases[] = {
      {"running match", [](Tplayer&) {}, true},
      {"match over", [](Tplayer&) { vrl::MatchFlow().MatchOver = 1; }, false},
      {"dead", [](Tplayer& p) { p.dead = 1; }, false},
      {"demo", [](Tplayer&) { vrl::Match().DemoPlaying = 1; }, false},
      {"client", [](Tplayer&) { vrl::SetNetworkRole(vrl::NetRole::kClient); }, false},
      {"server, last warm-up seconds",
       [](Tplayer&) { vrl::SetNetworkRole(vrl::NetRole::kServer), vrl::Match().warmupleft = 150; }, false},
      {"server, earlier warm-up",
       [](Tplayer&) { vrl::SetNetworkRole(vrl::NetRole::kServer), vrl::Match().warmupleft = 151; }, true},
      {"local, last warm-up seconds", [](Tplayer&) { vrl::Match().warmupleft = 100; }, true},
      {"first frames", [](Tplayer&) { vrl::MatchFlow().GameSeconds = 0, vrl::MatchFlow().GameFrames = 9; }, false},
      {"tenth frame", [](Tplayer&) { vrl::MatchFlow().GameSeconds = 0, vrl::MatchFlow().GameFrames = 10; }, true},
      {"remote, blocked", [](Tplayer& p) { p.remote = 1, p.pickupblock = 5; }, false},
      {"local, blocked", [](Tplayer& p) { p.pickupblock = 5; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrl::ResetPlayers();
    // Cases change the role and the match state, and a later one counts on the defaults: the local
    // warm-up case expects a pick-up, which a role left over from the server cases would refuse.
    vrl::ResetMatchState();
    vrl::MatchFlow() = vrl::MatchFlowState{};
    // A time past the first second keeps the rule about the first frames out of the cases that do
    // not test it.
    vrl::MatchFlow().GameSeconds = 1;
    SetCell(5, 7, 17);
    Tplayer& p = Walker();
    c.set(p);
    vrl::PickupItems(p);
    EXPECT_EQ(p.armor, c.taken ? 50 : 0);
  }
}

// The announcement goes out once as an acknowledged message and once more through the rebroadcast
// list, with the same bytes. The demo gets a record of the cell and, for a powerup, a second one
// naming the player.
TEST_F(PickupTest, AServerAnnouncesEveryPickupTwiceAndRecordsIt) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Rec().recording = true;
  SetCell(5, 7, 26);
  Tplayer& p = Walker();
  p.dxid = 0x1234;
  vrl::PickupItems(p);
  const auto taken = All(Rec().to_all, vrl::MMP_ITEMTAKEN);
  ASSERT_EQ(taken.size(), 1u);
  // After the first byte come column, row and item code, then the player's id with its low byte
  // first: 0x1234 is written as 0x34, 0x12.
  EXPECT_EQ(taken[0]->data, (std::vector<uint8_t>{0x06, 5, 7, 26, 0x34, 0x12}));
  EXPECT_TRUE(taken[0]->acknowledged);
  ASSERT_EQ(Rec().rebroadcast.size(), 1u);
  EXPECT_EQ(Rec().rebroadcast[0].data, taken[0]->data);
  ASSERT_EQ(Rec().records.size(), 2u);
  EXPECT_EQ(Rec().records[0].kind, vrl::DDEMO_PICKUP);
  EXPECT_EQ(Rec().records[0].data, (std::vector<uint8_t>{5, 7, 26}));
  // The powerup record comes last: player, powerup number 5 (quad), 31 s.
  EXPECT_EQ(Rec().records[1].kind, vrl::DDEMO_ITEMTAKEN);
  EXPECT_EQ(Rec().records[1].data, (std::vector<uint8_t>{0x34, 0x12, 5, 31}));
  EXPECT_EQ(CountSound(vrl::SND_QUADDAMAGE), 1);
}

TEST_F(PickupTest, AnnouncedSoundsByCodeAndNothingSentForTheBlueFlagBase) {
  const struct {
    uint8_t code;
    int sound;
  } cases[] = {{3, vrl::SND_WPKUP},      {29, vrl::SND_WPKUP},    {12, vrl::SND_AMMOPKUP},     {16, vrl::SND_SHARD},
               {18, vrl::SND_ARMOR},     {19, vrl::SND_HEALTH5},  {20, vrl::SND_HEALTH25},     {21, vrl::SND_HEALTH50},
               {22, vrl::SND_HEALTH100}, {24, vrl::SND_HOLDABLE}, {28, vrl::SND_INVISIBILITY}, {40, vrl::SND_ERROR}};
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Rec().recording = true;
  for (const auto& c : cases) {
    // The sounds are cleared for each code so that the vector must hold exactly one. Messages and
    // records are left to pile up for the totals below.
    Rec().sounds.clear();
    vrl::AnnounceItemTaken(3, 4, c.code, nullptr);
    EXPECT_EQ(Rec().sounds, std::vector<int>{c.sound}) << int{c.code};
  }
  // Twelve codes are announced but eleven are sent and recorded: code 40 plays its sound and goes
  // no further.
  EXPECT_EQ(Rec().to_all.size(), 11u);
  EXPECT_EQ(Rec().records.size(), 11u);
}

// The index is the weapon number, and entry 0 is a filler because the loop starts at 1. Adding 250
// exceeds each cap, the highest being 200, so the result is the cap itself.
TEST_F(PickupTest, AmmunitionStopsAtEachWeaponsCap) {
  Tplayer& p = Walker();
  const int caps[9] = {0, 200, 100, 100, 100, 200, 100, 200, 50};
  for (int w = 1; w <= 8; ++w) {
    vrl::AddAmmo(p, w, 250);
    EXPECT_EQ(p.ammo[w], caps[w]) << w;
  }
  // A full copy of the player is kept because the next calls use numbers outside 1 to 8. They must
  // change none of the nine entries, and 9 and -1 would fall outside the array.
  Tplayer before = p;
  vrl::AddAmmo(p, 0, 5);
  vrl::AddAmmo(p, 9, 5);
  vrl::AddAmmo(p, -1, 5);
  EXPECT_EQ(std::vector<uint8_t>(p.ammo, p.ammo + 9), std::vector<uint8_t>(before.ammo, before.ammo + 9));
}

// The player owns a railgun without ammunition and starts with it as nextweapon, so the search
// must pass over it. Rockets are the better choice but explosive, and are picked where the setting
// is 2; setting 1 gives the machine gun, and 0 leaves weapon 6 in place.
TEST_F(PickupTest, EmptyWeaponSwitchesToTheBestAllowedWeapon) {
  struct Case {
    const char* what;
    uint8_t control, setting;
    uint8_t expected;  // 255: no switch
  } cases[] = {
      {"safe weapons only", 0, 1, vrl::WPN_MACHINEGUN},
      {"explosives allowed", 0, 2, vrl::WPN_ROCKET},
      {"switch off", 0, 0, 255},
      {"second player allowed", 1, 2, vrl::WPN_ROCKET},
      {"bot never explosive", 2, 2, vrl::WPN_MACHINEGUN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrl::ResetPlayers();
    // The setting under test goes to the variable of the player in question and the other one gets
    // 1. If the second player's case read the first player's variable, it would end with the
    // machine gun instead of the rocket launcher.
    vrl::Vars().weaponswitch_on_end = c.control == 0 ? c.setting : 1;
    vrl::Vars().p2weaponswitch_on_end = c.control == 1 ? c.setting : 1;
    Tplayer& p = Walker();
    p.control = c.control;
    p.has_rl = p.has_mg = p.has_rg = 1;
    p.ammo[4] = 5;
    p.ammo[1] = 5;
    p.nextweapon = 6;
    vrl::AutoSwitchWeapon(p);
    EXPECT_EQ(p.nextweapon, c.expected == 255 ? 6 : c.expected);
    // A switch also starts weaponchange at 10; without a switch it must stay at 0.
    EXPECT_EQ(p.weaponchange, c.expected == 255 ? 0 : 10);
  }
  // Nothing left: the gauntlet.
  vrl::ResetPlayers();
  Tplayer& p = Walker();
  // Owning a weapon is not enough without ammunition for it. The switch settings are still at 1
  // from the last case above, so switching is on.
  p.has_rg = 1;
  p.nextweapon = 6;
  vrl::AutoSwitchWeapon(p);
  EXPECT_EQ(p.nextweapon, vrl::WPN_GAUNTLET);
}

}  // namespace
}  // namespace itemtest
