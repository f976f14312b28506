// Weapons and powerups left by a dying player: what drops, how it lies,
// who takes it, when it vanishes, and its messages, records and copies.
#include "game/world/items/dropped_items.h"

#include <cmath>
#include <limits>

#include "common/byte_io.h"
#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/items/item_pickup.h"
#include "game/world/weapons/damage.h"
#include "tests/world/fixtures/item_fixture.h"

namespace itemtest {
namespace {

using vrl::TMonoSprite;
using vrl::Tplayer;

// Supplies the two ways the tests get an item: Victim plus a drop or Kill, which runs the real
// drop code, or Lying, which puts a resting item straight into the object pool. Step then advances
// the items. Items are pool slots, so a pointer or reference to one can still be read after
// removal, and that is how the tests check dead against kObjFree.
class DropTest : public ItemTest {
 protected:
  // A player standing on the floor of row 13 (the bottom border is row 14).
  static Tplayer& Victim(double x = 300) {
    // The y is 224 - 24 = 200, so the player's feet, 24 below the centre, touch the top of row 14.
    // The id 7 is what the drop messages and records must carry as the dropper.
    Tplayer& p = AddPlayer("victim", x, 14 * 16 - 24, 7);
    p.has_rl = 1;
    p.ammo[4] = 10;
    p.weapon = vrl::WPN_ROCKET;
    return p;
  }
  static void Kill(Tplayer& p) { vrl::DamagePlayer(p, 1000, *vrl::GameObject(0), vrl::DIE_LAVA); }
  // Runs only the two item routines, slot by slot, instead of the full object pass, so objects of
  // other kinds stay as the test left them. Live slots alone are handled: an item removed in one
  // frame is not run again in the next.
  static void Step(int frames) {
    for (int i = 0; i < frames; ++i)
      for (int s = 0; s < vrl::kMaxObjects; ++s) {
        TMonoSprite* o = vrl::GameObject(s);
        if (o->dead != vrl::kObjLive) continue;
        if (o->objname == "weapon") vrl::DroppedWeaponThink(*o);
        if (o->objname == "powerup") vrl::DroppedPowerupThink(*o);
      }
  }
  // A lying item of the kind at (x, y), at rest.
  static TMonoSprite& Lying(const char* kind, double x, double y, uint8_t param, uint8_t param2) {
    // Takes the first slot offered and wipes it, so nothing from an earlier occupant shows
    // through.
    TMonoSprite* o = vrl::FindFreeObject();
    *o = TMonoSprite{};
    o->objname = kind;
    o->x = x;
    o->y = y;
    o->param = param;
    o->param2 = param2;
    o->counter = vrl::kDroppedItemLife;
    o->gravity = 5;
    // The same id goes to each item made here. A test that must tell two of them apart in the
    // messages has to change one, as the hazard test does with 501.
    o->dxid = 500;
    // A subkind of 1 marks the rest as already reported, the state a dropped item reaches by
    // itself after settling.
    o->subkind = 1;
    return *o;
  }
};

// Haste at 2 seconds is under the limit, so it stays on the player and makes no item. Quad at 10
// and flight at 20 each become an item, and their timers go to 0 so that the time is not held
// twice.
TEST_F(DropTest, ADeathDropsTheWeaponAndEveryPowerupOfThreeSecondsOrMore) {
  Tplayer& p = Victim();
  p.quad = 10;
  p.haste = 2;
  p.fly = 20;
  Kill(p);
  EXPECT_EQ(CountObjects("weapon"), 1);
  ASSERT_EQ(CountObjects("powerup"), 2);
  const TMonoSprite* first = FirstObject("powerup");
  // For a powerup, param2 is the type and param the seconds left; for a weapon, param is the
  // weapon and param2 the facing.
  EXPECT_EQ(first->param2, vrl::PW_QUAD);
  EXPECT_EQ(first->param, 10);
  EXPECT_EQ(first->layer, 1);
  EXPECT_EQ(p.quad, 0);
  EXPECT_EQ(p.fly, 0);
  EXPECT_EQ(p.haste, 2);
  int flight = 0;
  // FirstObject gives only the quad, which lies in the earlier slot, so the flight item has to be
  // searched for by type.
  for (int i = 0; i < vrl::kMaxObjects; ++i) {
    const TMonoSprite* o = vrl::GameObject(i);
    if (o->dead == vrl::kObjLive && o->objname == "powerup" && o->param2 == vrl::PW_FLY) flight = o->param;
  }
  EXPECT_EQ(flight, 20);
}

TEST_F(DropTest, WhatDoesNotDrop) {
  struct Case {
    const char* what;
    uint8_t gametype, weapon, ammo, quad;
    int weapons, powerups;
  } cases[] = {
      {"rocket launcher", vrl::GT_DEATHMATCH, 4, 10, 5, 1, 1}, {"machine gun", vrl::GT_DEATHMATCH, 1, 10, 0, 0, 0},
      {"gauntlet", vrl::GT_DEATHMATCH, 0, 10, 0, 0, 0},        {"empty weapon", vrl::GT_DEATHMATCH, 4, 0, 0, 0, 0},
      {"rail arena", vrl::GT_RAILARENA, 4, 10, 5, 0, 1},       {"trix arena", vrl::GT_TRIXARENA, 4, 10, 5, 0, 1},
      {"practice", vrl::GT_PRACTICE, 4, 10, 5, 0, 1},          {"team deathmatch", vrl::GT_TEAMPLAY, 4, 10, 5, 1, 0},
      {"capture the flag", vrl::GT_CTF, 4, 10, 5, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Players and objects are cleared for each case; otherwise items of the previous case would be
    // counted again. Victim must come after this, since it adds the player anew.
    vrl::ResetPlayers();
    vrl::ResetGameObjects();
    vrl::Vars().gametype = c.gametype;
    Tplayer& p = Victim();
    p.weapon = c.weapon;
    // Overwrites the ammunition Victim gave. In the empty weapon case ammo[4] goes from 10 to 0,
    // and that alone stops the drop.
    p.ammo[c.weapon] = c.ammo;
    p.quad = c.quad;
    vrl::DropPlayerWeapon(&p);
    // More calls than there are powerups to drop: with quad at 5 one call makes the item and
    // clears the timer, and the other calls must add nothing.
    for (int i = 0; i < 6; ++i) vrl::DropPlayerPowerup(&p);
    EXPECT_EQ(CountObjects("weapon"), c.weapons);
    EXPECT_EQ(CountObjects("powerup"), c.powerups);
  }
  vrl::DropPlayerWeapon(nullptr);
  EXPECT_EQ(LastLine(), "^1ERROR: null player weapon drop");
}

// Checks the byte layouts by offset. Messages start with a kind byte and records do not, so the
// same field lies at different places: the dropper is at byte 4 of a weapon message but at byte 2
// of a record.
TEST_F(DropTest, DropMessagesAndRecordsCarryTheItem) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  // Must be on before the drops, because the records are written at the moment of the drop.
  Rec().recording = true;
  Tplayer& p = Victim();
  p.dir = 2;  // standing, facing left
  p.invis = 12;
  vrl::DropPlayerWeapon(&p);
  vrl::DropPlayerPowerup(&p);
  const TMonoSprite* w = FirstObject("weapon");
  ASSERT_NE(w, nullptr);
  // Facing left shifts the item 6 to the left of the player, 300 to 294, and stores 0 in param2.
  EXPECT_DOUBLE_EQ(w->x, 300 - 6);
  EXPECT_EQ(w->param2, 0);
  const auto wm = All(Rec().to_all, vrl::MMP_WEAPONDROP);
  ASSERT_EQ(wm.size(), 1u);
  // Kind 1, weapon 1, id 2, dropper 2 and four floats of 4 make 22. The floats start at byte 6, so
  // the last one, dy, is at 18. A powerup message has one byte more.
  ASSERT_EQ(wm[0]->data.size(), 22u);
  EXPECT_TRUE(wm[0]->acknowledged);
  EXPECT_EQ(wm[0]->data[1], 4);
  EXPECT_EQ(Word(wm[0]->data, 2), w->dxid);
  EXPECT_EQ(Word(wm[0]->data, 4), 7);
  EXPECT_FLOAT_EQ(Real(wm[0]->data, 6), 294.0f);
  EXPECT_FLOAT_EQ(Real(wm[0]->data, 18), static_cast<float>(w->dy));
  // Powerup: seconds before the type, in the message and in the record.
  const TMonoSprite* pw = FirstObject("powerup");
  const auto pm = All(Rec().to_all, vrl::MMP_POWERUPDROP);
  ASSERT_EQ(pm.size(), 1u);
  ASSERT_EQ(pm[0]->data.size(), 23u);
  EXPECT_EQ(pm[0]->data[1], 12);
  EXPECT_EQ(pm[0]->data[2], vrl::PW_INVIS);
  EXPECT_EQ(Word(pm[0]->data, 3), pw->dxid);
  const auto pr = All(Rec().records, vrl::DDEMO_POWERUPDROP);
  ASSERT_EQ(pr.size(), 1u);
  ASSERT_EQ(pr[0]->data.size(), 22u);
  EXPECT_EQ(Word(pr[0]->data, 2), 7);
  EXPECT_EQ(pr[0]->data[4], 12);
  EXPECT_EQ(pr[0]->data[5], vrl::PW_INVIS);
  const auto wr = All(Rec().records, vrl::DDEMO_WEAPONDROP);
  ASSERT_EQ(wr.size(), 1u);
  // Id 2, dropper 2, weapon 1 and four floats make 21; the powerup record has a type byte as well
  // and comes to 22.
  ASSERT_EQ(wr[0]->data.size(), 21u);
  EXPECT_EQ(wr[0]->data[4], 4);
}

TEST_F(DropTest, ADroppedItemFallsSettlesAndReportsItsRestOnce) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Tplayer& p = Victim();
  vrl::DropPlayerWeapon(&p);
  vrl::ResetPlayers();  // nobody to pick it up
  TMonoSprite* w = FirstObject("weapon");
  Step(400);
  EXPECT_EQ(w->dx, 0.0);
  EXPECT_EQ(w->dy, 0.0);
  // The item must come to rest inside row 13, between y 208 and 224, not sunk into the border row.
  EXPECT_LT(w->y, 14 * 16);
  EXPECT_GT(w->y, 13 * 16);
  // The item lies still for many of the 400 frames, yet the message goes out once; subkind 1
  // remembers that it was sent.
  EXPECT_EQ(All(Rec().to_all, vrl::MMP_ITEMREST).size(), 1u);
  EXPECT_EQ(w->subkind, 1);
}

TEST_F(DropTest, TheFirstLivingPlayerInReachTakesTheItem) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  // This player was added first and is nearer to the item, but a pickupblock above 0 passes the
  // item on to the next player.
  Tplayer& blocked = AddPlayer("blocked", 300, 200, 11);
  blocked.pickupblock = 5;
  Tplayer& taker = AddPlayer("taker", 310, 200, 12);
  taker.has_rl = 1;
  taker.ammo[4] = 95;
  TMonoSprite& w = Lying("weapon", 300, 210, vrl::WPN_ROCKET, 1);
  Step(1);
  EXPECT_EQ(w.dead, vrl::kObjFree);
  EXPECT_EQ(taker.ammo[4], 100);  // owned already: ammunition only, capped
  EXPECT_EQ(blocked.ammo[4], 0);
  const auto m = All(Rec().to_all, vrl::MMP_WEAPONTAKEN);
  ASSERT_EQ(m.size(), 1u);
  // Kind, item id, taker id. Words go low byte first: 0xF4, 0x01 is 0x01F4 = 500, and 12, 0 is
  // player 12.
  EXPECT_EQ(m[0]->data, (std::vector<uint8_t>{0x40, 0xF4, 0x01, 12, 0}));
  EXPECT_EQ(Rec().rebroadcast.size(), 1u);
  EXPECT_EQ(CountSound(vrl::SND_WPKUP), 1);
  EXPECT_EQ(Rec().bar_flashes, std::vector<int>{1});
  // A powerup replaces the taker's own higher timer.
  taker.quad = 30;
  TMonoSprite& q = Lying("powerup", 312, 230, 9, vrl::PW_QUAD);
  Step(1);
  EXPECT_EQ(q.dead, vrl::kObjFree);
  EXPECT_EQ(taker.quad, 9);
  EXPECT_EQ(All(Rec().to_all, vrl::MMP_POWERUPTAKEN).size(), 1u);
}

// False does not mean that nothing was given: the second railgun returns false and still raises
// the ammunition from 10 to 20. Weapon 9, the machine gun and any call during demo playback return
// false as well.
TEST_F(DropTest, GiveDroppedWeaponTellsWhetherTheWeaponWasNew) {
  Tplayer& p = Victim();
  EXPECT_TRUE(vrl::GiveDroppedWeapon(p, vrl::WPN_RAILGUN));
  EXPECT_EQ(p.ammo[6], 10);
  EXPECT_FALSE(vrl::GiveDroppedWeapon(p, vrl::WPN_RAILGUN));
  EXPECT_EQ(p.ammo[6], 20);
  EXPECT_FALSE(vrl::GiveDroppedWeapon(p, 9));
  EXPECT_FALSE(vrl::GiveDroppedWeapon(p, vrl::WPN_MACHINEGUN));
  vrl::Match().DemoPlaying = 1;
  EXPECT_FALSE(vrl::GiveDroppedWeapon(p, vrl::WPN_BFG));
  EXPECT_EQ(p.has_bfg, 0);
}

TEST_F(DropTest, HazardsAndTheEndOfLifeRemoveItemsWithAMessage) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  SetCell(10, 10, vrl::BRICK_LAVA);
  // Cells are 32 wide and 16 high, so (325, 165) falls in cell (10, 10), the lava one.
  TMonoSprite& burnt = Lying("weapon", 10 * 32 + 5, 10 * 16 + 5, vrl::WPN_BFG, 1);
  TMonoSprite& old = Lying("powerup", 100, 14 * 16 - 1, 10, vrl::PW_FLY);
  old.dxid = 501;
  // With 3 frames left the item survives the first step and is gone by the fourth, so its message
  // comes after that of the burnt weapon.
  old.counter = 3;
  Step(1);
  EXPECT_EQ(burnt.dead, vrl::kObjFree);
  EXPECT_EQ(old.dead, vrl::kObjLive);
  Step(3);
  EXPECT_EQ(old.dead, vrl::kObjFree);
  const auto gone = All(Rec().to_all, vrl::TMP_cl_ObjDestroy);
  ASSERT_EQ(gone.size(), 2u);
  EXPECT_EQ(gone[0]->data, (std::vector<uint8_t>{0x13, 0, 0xF4, 0x01, 0, 0, 0, 0}));
  EXPECT_EQ(Word(gone[1]->data, 2), 501);
}

TEST_F(DropTest, DrawnWhereTheyLieMirroredWhenFacingLeft) {
  TMonoSprite& right = Lying("weapon", 200, 150, vrl::WPN_SHAFT, 1);
  TMonoSprite& left = Lying("weapon", 260, 150, vrl::WPN_SHAFT, 0);
  TMonoSprite& quad = Lying("powerup", 320, 150, 9, vrl::PW_QUAD);
  vrl::DrawDroppedWeapon(right);
  vrl::DrawDroppedWeapon(left);
  vrl::DrawDroppedPowerup(quad);
  ASSERT_EQ(Rec().draws.size(), 3u);
  const auto& a = Rec().draws[0];
  EXPECT_EQ(a.image, 22);
  EXPECT_EQ(a.pattern, 4);
  EXPECT_EQ(a.angle, 65);
  // The two weapons differ only in param2: 0, facing left, adds the 0x200 bit to the effect and
  // turns the angle from 65 to 64.
  EXPECT_EQ(a.effect, 2u);
  EXPECT_EQ(a.x, 200);
  EXPECT_EQ(a.y, 144);
  EXPECT_EQ(Rec().draws[1].angle, 64);
  EXPECT_EQ(Rec().draws[1].effect, 0x202u);
  EXPECT_EQ(Rec().draws[2].image, 70 + vrl::PW_QUAD);
  // A powerup is drawn 12 above its position, 150 to 138, a weapon only 6 above.
  EXPECT_EQ(Rec().draws[2].y, 138);
}

// What the receivers do with the bytes of a drop: the struct of the kind,
// then the world's routine; false when the bytes are refused.
bool DeliverWeaponDrop(const uint8_t* data, size_t size) {
  vrl::WeaponDropMsg drop;
  vrl::WeaponObjectMsg object;
  if (vrl::DecodeMessage(data, size, drop)) vrl::ReceiveWeaponDrop(drop);
  else if (vrl::DecodeMessage(data, size, object)) vrl::ReceiveWeaponDrop(object);
  else return false;
  // True says only that the bytes were decoded. The world may still ignore the drop, so a test has
  // to count the objects too.
  return true;
}
bool DeliverWeaponDrop(const std::vector<uint8_t>& m) { return DeliverWeaponDrop(m.data(), m.size()); }

bool DeliverPowerupDrop(const std::vector<uint8_t>& m) {
  vrl::PowerupDropMsg drop;
  vrl::PowerupObjectMsg object;
  if (vrl::DecodeMessage(m.data(), m.size(), drop)) vrl::ReceivePowerupDrop(drop);
  else if (vrl::DecodeMessage(m.data(), m.size(), object)) vrl::ReceivePowerupDrop(object);
  else return false;
  return true;
}

// A drop message as the server writes it: kind, weapon, id, dropper, then
// position and velocity.
std::vector<uint8_t> WeaponDropBytes(uint8_t kind, uint8_t weapon, uint16_t id, uint16_t dropper,
                                     std::initializer_list<float> motion) {
  vrl::ByteWriter m;
  m.U8(kind);
  m.U8(weapon);
  m.U16(id);
  m.U16(dropper);
  // The number of floats is left to the caller; four of them give the full 22 bytes.
  for (float v : motion) m.F32(v);
  return m.Take();
}

// A resent drop must never make a second copy, even when a free slot lies
// before the copy already made.
TEST_F(DropTest, AClientKeepsOneCopyPerDrop) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  Tplayer& dropper = AddPlayer("dropper", 100, 100, 77);
  dropper.dir = 1;
  const auto m = WeaponDropBytes(vrl::MMP_WEAPONDROP, vrl::WPN_PLASMA, 900, 77, {120.0f, 130.0f, 0.5f, -1.0f});
  // Occupies slot 0 so that the copy lands behind it. Step ignores this kind.
  TMonoSprite& filler = Lying("smoke", 0, 0, 0, 0);
  ASSERT_TRUE(DeliverWeaponDrop(m));
  ASSERT_EQ(CountObjects("weapon"), 1);
  filler.dead = vrl::kObjFree;  // now slot 0 is free, the copy sits behind it
  // The id 900 has to be looked for in the whole pool before a free slot is used. Taking slot 0 at
  // once would leave two weapons.
  ASSERT_TRUE(DeliverWeaponDrop(m));
  EXPECT_EQ(CountObjects("weapon"), 1);
  const TMonoSprite* w = FirstObject("weapon");
  EXPECT_EQ(w->remotecopy, 1);
  EXPECT_EQ(w->counter, vrl::kDroppedItemCopyLife);
  EXPECT_EQ(w->param, vrl::WPN_PLASMA);
  EXPECT_EQ(w->param2, 1);
  EXPECT_EQ(w->layer, 0);
  // A copy is never taken by a player standing on it: the server decides.
  dropper.x = 120;
  dropper.y = 120;
  Step(1);
  EXPECT_EQ(CountObjects("weapon"), 1);

  vrl::ByteWriter pm;
  pm.U8(vrl::MMP_POWERUPDROP);
  pm.U8(17);
  pm.U8(vrl::PW_REGEN);
  pm.U16(901);
  pm.U16(77);
  for (float v : {120.0f, 130.0f, 0.0f, 0.0f}) pm.F32(v);
  // Data, unlike a one-time Take, lets the same bytes be delivered twice; the second delivery must
  // find the copy with id 901.
  ASSERT_TRUE(DeliverPowerupDrop(pm.Data()));
  ASSERT_TRUE(DeliverPowerupDrop(pm.Data()));
  ASSERT_EQ(CountObjects("powerup"), 1);
  EXPECT_EQ(FirstObject("powerup")->param, 17);
  EXPECT_EQ(FirstObject("powerup")->param2, vrl::PW_REGEN);
}

TEST_F(DropTest, BrokenDropMessagesChangeNothing) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  // A valid message; each variant below changes one field of it, so a refusal can be put down to
  // that field. Byte 1 is the weapon and byte 6 the start of x.
  const auto good = WeaponDropBytes(vrl::MMP_WEAPONOBJECT, vrl::WPN_RAILGUN, 5, 0, {10.0f, 10.0f, 0.0f, 0.0f});
  auto nan = good;
  const float bad = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(nan.data() + 6, &bad, 4);
  auto weapon9 = good;
  weapon9[1] = 9;
  auto far = good;
  const float beyond = 2e6f;
  std::memcpy(far.data() + 6, &beyond, 4);
  auto machinegun = good;
  machinegun[1] = vrl::WPN_MACHINEGUN;
  // Refused as bytes: short, not a number, no such weapon, no data.
  EXPECT_FALSE(DeliverWeaponDrop(good.data(), good.size() - 1));
  EXPECT_FALSE(DeliverWeaponDrop(nan));
  EXPECT_FALSE(DeliverWeaponDrop(weapon9));
  // The length is the right one, so the refusal comes from the null pointer and not from the size.
  EXPECT_FALSE(DeliverWeaponDrop(nullptr, 22));
  // Refused by the world: far outside it, a weapon that never lies.
  EXPECT_TRUE(DeliverWeaponDrop(far));
  EXPECT_TRUE(DeliverWeaponDrop(machinegun));
  EXPECT_EQ(CountObjects("weapon"), 0);
  vrl::SetNetworkRole(vrl::NetRole::kServer);  // only a client takes drop messages
  ASSERT_TRUE(DeliverWeaponDrop(good));
  EXPECT_EQ(CountObjects("weapon"), 0);
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  // The unchanged message is accepted at last, which shows that the earlier refusals came from the
  // changes and from the server role.
  ASSERT_TRUE(DeliverWeaponDrop(good));
  EXPECT_EQ(CountObjects("weapon"), 1);
}

TEST_F(DropTest, DemoPlaybackMakesCopiesFromRecords) {
  vrl::Match().DemoPlaying = 1;
  vrl::ByteWriter r;
  // Record order: id, dropper, seconds, type, then position and velocity, with no kind byte in
  // front.
  r.U16(44);
  r.U16(0);
  r.U8(25);
  r.U8(vrl::PW_HASTE);
  for (float v : {50.0f, 60.0f, 0.0f, 0.0f}) r.F32(v);
  // The playback's reader: the payload into the record's struct, then the
  // world's routine.
  const auto play = [](const std::vector<uint8_t>& payload, size_t size) {
    vrl::PowerupObjectRecord rec;
    if (!vrl::DecodeRecord(payload.data(), size, rec)) return false;
    vrl::DemoApplyPowerupDrop(rec);
    return true;
  };
  EXPECT_TRUE(play(r.Data(), r.Data().size()));
  // Cut from 22 to 19 bytes, the record is refused before it reaches the world, so the count below
  // stays at the one copy from the full record.
  EXPECT_FALSE(play(r.Data(), r.Data().size() - 3));
  ASSERT_EQ(CountObjects("powerup"), 1);
  const TMonoSprite* o = FirstObject("powerup");
  EXPECT_EQ(o->dxid, 44);
  EXPECT_EQ(o->param, 25);
  EXPECT_EQ(o->param2, vrl::PW_HASTE);
  EXPECT_EQ(o->layer, 1);
  EXPECT_EQ(o->remotecopy, 1);
}

}  // namespace
}  // namespace itemtest
