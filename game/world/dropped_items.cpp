/*
 * Lets players leave weapons and powerups behind as objects that fall, settle, are picked up or
 * expire. A drop fills a free slot, marks it live and announces it; then each frame the think
 * routine looks for a taker, counts the life down and runs the physics. The side that made the
 * item has remotecopy 0 and alone decides pickups and reports rest and removal, while copies built
 * from messages or demos follow along. The two kinds use the parameter fields in opposite ways: a
 * weapon keeps its number in param and its facing in param2, a powerup its seconds in param and
 * its type in param2.
 */
#include "game/world/dropped_items.h"

#include <algorithm>
#include <cmath>

#include "common/byte_io.h"
#include "common/game_math.h"
#include "common/map_file.h"
#include "game/protocol/sounds.h"
#include "game/world/bot_port.h"
#include "game/world/combat.h"
#include "game/world/console_print.h"
#include "game/world/effects.h"
#include "game/world/game_objects.h"
#include "game/world/game_vars.h"
#include "game/world/item_pickup.h"
#include "game/world/map_grid.h"
#include "game/world/match_start.h"
#include "game/world/match_state.h"
#include "game/world/net_port.h"
#include "game/world/object_kinds.h"
#include "game/world/player_io.h"
#include "game/world/players.h"
#include "game/world/shot_collision.h"
#include "game/world/world_services.h"

namespace vrl {
namespace {

constexpr int kImgItem = 22, kImgFinePowerups = 70;
constexpr double kItemGravity = 5.0;
// An item whose y passes this depth has fallen out of the map and is removed by its maker.
constexpr double kLostDepth = 4000;
// The least time left for a powerup to be dropped: with 2 on the timer it stays with the player,
// with 3 it drops.
constexpr uint8_t kPowerupDropMinimum = 3;

// Pairs a powerup's timer, as a pointer to the player's field, with the sound of taking it. One
// table thus serves both dropping and giving, and its order must follow the PW_ numbers that index
// it.
struct PowerupInfo {
  uint8_t Tplayer::*timer;
  int sound;
};
// By powerup type.
constexpr PowerupInfo kPowerups[6] = {{&Tplayer::regen, SND_REGENERATION}, {&Tplayer::battle, SND_HOLDABLE},
                                      {&Tplayer::haste, SND_HASTE},        {&Tplayer::quad, SND_QUADDAMAGE},
                                      {&Tplayer::fly, SND_FLIGHT},         {&Tplayer::invis, SND_INVISIBILITY}};
// The order in which a dying player's powerups drop.
constexpr uint8_t kDropPriority[6] = {PW_QUAD, PW_REGEN, PW_BATTLE, PW_FLY, PW_HASTE, PW_INVIS};

// Names the ownership field and the ammunition for a weapon number. The first two entries have a
// null field, which is why GiveDroppedWeapon checks the range before it uses one.
struct WeaponGift {
  uint8_t Tplayer::*owned;
  uint8_t ammo;
};
// Weapons 2..8 given by a lying weapon.
constexpr WeaponGift kWeaponGifts[9] = {{nullptr, 0},           {nullptr, 0},           {&Tplayer::has_sg, 10},
                                        {&Tplayer::has_gl, 10}, {&Tplayer::has_rl, 10}, {&Tplayer::has_sh, 130},
                                        {&Tplayer::has_rg, 10}, {&Tplayer::has_pg, 50}, {&Tplayer::has_bfg, 15}};

bool FacingRight(const Tplayer& p) { return p.dir == 1 || p.dir == 3; }

// The fields both drops write; the object is not live yet.
void FillDrop(TMonoSprite& o, const Tplayer& p, const char* kind) {
  o.objname = kind;
  o.x = p.x;
  // A crouching player's item starts 7 units lower than a standing one's.
  o.y = p.crouch ? p.y + 6 : p.y - 1;
  o.dxid = NewObjectId();
  o.remotecopy = 0;
  o.layer = 1;
  o.age = 0;
  o.gravity = kItemGravity;
  o.subkind = 0;
  o.counter = kDroppedItemLife;
  o.owner = PlayerHandle::Of(&p);
  o.x += FacingRight(p) ? 6 : -6;
}

// Tosses the item up and to a random side: dx lies between -8/7 and 1, dy between -1 and about
// -2.17. The dropper's id is stored in fangle, where DropperId finds it, so this must run before
// the drop is announced.
void ThrowOut(TMonoSprite& o, const Tplayer& p) {
  o.dx = (Random(16) - 8) / 7.0;
  o.dy = -1 - Random(8) / 6.0;
  o.halfsize = 4;
  o.fangle = p.dxid;
}

uint16_t DropperId(const TMonoSprite& o) {
  // Converting a double outside the target's range is undefined in C++, so an odd value becomes 0
  // instead of being cast.
  return std::isfinite(o.fangle) && o.fangle >= 0 && o.fangle <= 65535 ? static_cast<uint16_t>(o.fangle) : 0;
}

// The position, and the position with the velocity, as 32-bit floats:
// the tail of every drop, rest and take body.
template <size_t N>
void PutPosition(Packet<N>& p, const TMonoSprite& o) {
  p.F32(static_cast<float>(o.x));
  p.F32(static_cast<float>(o.y));
}
template <size_t N>
void PutMotion(Packet<N>& p, const TMonoSprite& o) {
  PutPosition(p, o);
  p.F32(static_cast<float>(o.dx));
  p.F32(static_cast<float>(o.dy));
}

// Weapon drop body: [id][dropper][weapon][x][y][dx][dy] (demo record order)
// or [kind][weapon][id][dropper][x][y][dx][dy] (message order).
void WeaponRecord(uint8_t kind, const TMonoSprite& o, uint16_t dropper) {
  // The capacity is exact: two ids, the weapon byte and four floats make 21 bytes. The message
  // form adds one for its kind.
  Packet<21> r;
  r.U16(o.dxid);
  r.U16(dropper);
  r.U8(o.param);
  PutMotion(r, o);
  WriteRecord(kind, r);
}

Packet<22> WeaponMessage(uint8_t kind, const TMonoSprite& o, uint16_t dropper) {
  Packet<22> m;
  m.U8(kind);
  m.U8(o.param);
  m.U16(o.dxid);
  m.U16(dropper);
  PutMotion(m, o);
  return m;
}

// Powerup bodies carry the seconds left before the type, in the message and
// in the demo record alike.
void PowerupRecord(uint8_t kind, const TMonoSprite& o, uint16_t dropper) {
  Packet<22> r;
  r.U16(o.dxid);
  r.U16(dropper);
  r.U8(o.param);
  r.U8(o.param2);
  PutMotion(r, o);
  WriteRecord(kind, r);
}

Packet<23> PowerupMessage(uint8_t kind, const TMonoSprite& o, uint16_t dropper) {
  Packet<23> m;
  m.U8(kind);
  m.U8(o.param);
  m.U8(o.param2);
  m.U16(o.dxid);
  m.U16(dropper);
  PutMotion(m, o);
  return m;
}

bool HazardAt(const TMonoSprite& o) {
  // Only the cell under the item's own point is tested, not its whole width.
  const uint8_t code = CellCode(Div(Trunc32(o.x), kCellWidth), Div(Trunc32(o.y), kCellHeight));
  return code == BRICK_LAVA || code == BRICK_DEATH_AREA;
}

// The first living player who may pick up and whose box reaches the item.
Tplayer* Taker(const TMonoSprite& o) {
  // When several players reach the item in the same frame, the lowest slot gets it.
  for (int s = 0; s < kMaxPlayers; ++s) {
    Tplayer* p = Player(s);
    if (p == nullptr || p->pickupblock != 0 || p->health <= 0 || p->dead != 0) continue;
    // The reach is 16 to each side, 16 up and 32 down. A player at (100, 200) takes items with x
    // from 84 to 116 and y from 184 to 232.
    if (p->x - 16 <= o.x && o.x <= p->x + 16 && p->y - 16 <= o.y && o.y <= p->y + 32) return p;
  }
  return nullptr;
}

// Falling, bouncing and settling; shared by both kinds.
void ItemPhysics(TMonoSprite& o) {
  if (o.dx == 0 && o.dy == 0) {
    // subkind marks that the rest has been reported, so the message goes out once and not in each
    // frame that the item lies still.
    if (o.remotecopy == 0 && o.subkind == 0) {
      BroadcastItemRest(o);
      o.subkind = 1;
    }
    return;
  }
  if (o.dy > -0.3 && o.dy < 0.3 && o.dx > -0.3 && o.dx < 0.3 && SolidAtPixel(o.x, o.y + 2)) {
    o.dx = 0;
    return;
  }
  FallStep(o);
  if (SolidAtPixel(o.x, o.y)) {
    // Lifts the item out of the solid cell to one pixel above its top: a y within row 10 becomes
    // 10 * kCellHeight - 1. With both speeds then zeroed, the next frame's call reports the rest.
    o.y = Div(Round32(o.y), kCellHeight) * kCellHeight - 1;
    o.dy = 0;
    o.dx = 0;
  }
  LimitDropSpeed(o);
}

// Counts the item's life down; at its end the item is freed (the maker
// tells the others first). The physics still run in this frame.
void ItemLife(TMonoSprite& o) {
  // A counter of 1 falls to 0 in this frame, and the item goes in the next. The think routines set
  // 0 just before the call to remove an item at once.
  if (o.counter > 0) {
    --o.counter;
    return;
  }
  if (o.remotecopy == 0) BroadcastItemRemoved(o);
  o.dead = kObjFree;
}

bool PickupsAllowed() { return MatchFlow().MatchOver == 0; }

// A copy from a message or demo record, in the first free slot.
TMonoSprite* NewCopy(const char* kind, uint16_t id, double x, double y, double dx, double dy, uint16_t dropper,
                     uint8_t layer) {
  // Returns null when every slot is taken, and the callers then drop the message or record.
  TMonoSprite* o = FindFreeObject();
  if (o == nullptr) return nullptr;
  o->objname = kind;
  o->x = x;
  o->y = y;
  o->dx = dx;
  o->dy = dy;
  o->dxid = id;
  // Marks the object as a copy, which keeps it out of the pickup test and stops it from reporting
  // its own rest or removal.
  o->remotecopy = 1;
  o->layer = layer;
  o->age = 0;
  o->gravity = kItemGravity;
  o->subkind = 0;
  o->fangle = dropper;
  // A copy has a life count of its own, so it also goes away if word of its removal does not
  // arrive.
  o->counter = kDroppedItemCopyLife;
  o->halfsize = 4;
  o->owner.Clear();
  o->dead = kObjLive;
  return o;
}

bool LiveItemWithId(const char* kind, uint16_t id) {
  for (int i = 0; i < kMaxObjects; ++i) {
    const TMonoSprite* o = GameObject(i);
    // The kind is compared as well as the id, and freed slots do not count, so an id may return
    // once its item is gone.
    if (o->dead == kObjLive && o->dxid == id && o->objname == kind) return true;
  }
  return false;
}

// Positions from outside: finite and within a generous world.
bool SanePosition(float x, float y, float dx, float dy) {
  for (float v : {x, y, dx, dy})
    if (!std::isfinite(v) || std::fabs(v) > 1e6f) return false;
  return true;
}

// Facing of a copy: the dropper's; without a player of that id a client
// takes slot 0's player, a demo faces left.
uint8_t FacingOfDropper(uint16_t dropper, bool fall_back_to_slot0) {
  for (int s = 0; s < kMaxPlayers; ++s)
    if (const Tplayer* p = Player(s); p != nullptr && p->dxid == dropper) return FacingRight(*p) ? 1 : 0;
  const Tplayer* first = fall_back_to_slot0 ? Player(0) : nullptr;
  // Without a player to copy from, the result is 0, which is left.
  return first != nullptr && FacingRight(*first) ? 1 : 0;
}

}  // namespace

// Advances one frame of flight: speeds first, then the position, then the probes at the new place.
// With gravity 5 each frame adds 0.1 to dy; a rise of -2 becomes -1.9 and is then damped to about
// -1.85. Only rising is damped, so falling speed keeps growing until LimitDropSpeed caps it.
void FallStep(TMonoSprite& o) {
  o.dy += 0.02 * o.gravity;
  if (o.dy < 0) o.dy /= 1.025;
  o.dx /= 1.003;
  o.x += o.dx;
  o.y += o.dy;
  // The side probes sit 7 to the left and right; a hit on either one ends the sideways motion but
  // not the fall.
  if (SolidAtPixel(o.x - 7, o.y) || SolidAtPixel(o.x + 7, o.y)) o.dx = 0;
  if (SolidAtPixel(o.x, o.y - 12)) {
    // A ceiling 12 above turns a rise into a fall of the same speed. The test on dy keeps an item
    // that is already falling from being sent up again.
    if (o.dy < 0) o.dy = -o.dy;
    o.dx /= 1.07;
  }
}

void LimitDropSpeed(TMonoSprite& o) {
  o.dy = std::clamp(o.dy, -5.0, 5.0);
  o.dx = std::clamp(o.dx, -7.0, 7.0);
  // Tiny speeds are set to exactly 0 while the item touches something solid, because ItemPhysics
  // recognises rest by comparing with 0. In the air they stay, so an item at the top of its arc
  // does not stop there.
  if (o.dx > -0.01 && o.dx < 0.01 && ItemTouchesSolid(o)) o.dx = 0;
  if (o.dy > -0.02 && o.dy < 0.02 && ItemTouchesSolid(o)) o.dy = 0;
}

void DropPlayerWeapon(Tplayer* p) {
  if (p == nullptr) {
    ConsolePrint("^1ERROR: null player weapon drop");
    return;
  }
  const uint8_t w = p->weapon;
  const uint8_t gt = Vars().gametype;
  // The range test must come before the ammo lookup, as it keeps a bad weapon number from indexing
  // outside the array. Weapons without ammunition are not dropped.
  if (w == WPN_GAUNTLET || w == WPN_MACHINEGUN || w > WPN_BFG || p->ammo[w] == 0) return;
  if (gt == GT_RAILARENA || gt == GT_TRIXARENA || gt == GT_PRACTICE) return;
  TMonoSprite* o = FindFreeObject();
  if (o == nullptr) return;
  FillDrop(*o, *p, "weapon");
  o->param2 = FacingRight(*p) ? 1 : 0;
  // The ammunition left is not stored with the item: a taker gets the fixed amount of
  // kWeaponGifts.
  o->param = w;
  ThrowOut(*o, *p);
  // Made live once its fields are complete, and announced after that, since the message carries
  // the position, speed and dropper set above.
  o->dead = kObjLive;
  BroadcastWeaponDrop(*o);
}

void DropPlayerPowerup(Tplayer* p) {
  if (p == nullptr) {
    ConsolePrint("^1ERROR: null player weapon drop");
    return;
  }
  int type = -1;
  // At most one powerup drops, the first in priority with enough time left. With quad at 2, regen
  // at 10 and fly at 20, quad is too short and regen drops.
  for (uint8_t t : kDropPriority)
    if (p->*kPowerups[t].timer >= kPowerupDropMinimum) {
      type = t;
      break;
    }
  if (type < 0 || Vars().gametype == GT_TEAMPLAY) return;
  TMonoSprite* o = FindFreeObject();
  if (o == nullptr) return;
  FillDrop(*o, *p, "powerup");
  o->param2 = static_cast<uint8_t>(type);
  o->param = p->*kPowerups[type].timer;
  // The time moves to the item instead of being copied. It is cleared only here, so when no slot
  // is free the player's timer is untouched.
  p->*kPowerups[type].timer = 0;
  ThrowOut(*o, *p);
  o->dead = kObjLive;
  BroadcastPowerupDrop(*o);
}

void DrawDroppedWeapon(TMonoSprite& o) {
  const int x = Trunc32(o.x), y = Trunc32(o.y);
  if (!PointInView(x, y, 64)) return;
  WorldDrawCall c;
  c.op = DrawOp::DrawRotated;
  c.image = kImgItem;
  c.x = x;
  c.y = y - 6;
  c.scale = 256;
  // Weapon numbers start one above the image's patterns: the shotgun, 2, uses pattern 1.
  c.pattern = o.param - 1;
  const bool right = o.param2 == 1;
  c.angle = right ? 65 : 64;
  c.effect = right ? 2 : 0x202;
  DrawWorld(c);
}

void DrawDroppedPowerup(TMonoSprite& o) {
  const int x = Trunc32(o.x), y = Trunc32(o.y);
  // The type is added to the image number below, so a value past the last powerup would pick an
  // unrelated texture.
  if (!PointInView(x, y, 64) || o.param2 > PW_INVIS) return;
  WorldDrawCall c;
  c.op = DrawOp::DrawRotated;
  c.image = kImgFinePowerups + o.param2;
  c.x = x;
  c.y = y - 12;
  c.angle = 64;
  c.scale = 256;
  // Steps through 20 patterns, each held for 64 units of frame time. The cycle repeats after 1280
  // units: at 1300, 1300 / 64 = 20 gives pattern 0 again.
  c.pattern = static_cast<int>((CurrentFrameTime() / 64) % 20);
  c.effect = 2;
  DrawWorld(c);
}

bool DroppedWeaponThink(TMonoSprite& o) {
  // Copies skip this test, so a pickup is decided in one place and two sides cannot give the same
  // item to different players.
  if (o.remotecopy == 0 && PickupsAllowed())
    if (Tplayer* p = Taker(o)) {
      PlaySoundAtPlayer(SND_WPKUP, *p);
      GiveDroppedWeapon(*p, o.param);
      if (!p->remote) ShowWeaponBar(PlayerSlot(p));
      StartBarFlash(*p);
      // Freeing marks the slot but leaves its fields in place, so the broadcast on the next line
      // can still read the id.
      o.dead = kObjFree;
      BroadcastWeaponTaken(o, *p);
      return false;
    }
  // A zero counter makes ItemLife announce the removal and free the item in this same frame.
  if (o.remotecopy == 0 && (HazardAt(o) || o.y > kLostDepth)) o.counter = 0;
  ItemLife(o);
  ItemPhysics(o);
  return false;
}

bool DroppedPowerupThink(TMonoSprite& o) {
  if (o.remotecopy == 0 && PickupsAllowed())
    if (Tplayer* p = Taker(o)) {
      GiveDroppedPowerup(*p, o.param2, o.param);
      if (!p->remote) ShowWeaponBar(PlayerSlot(p));
      o.dead = kObjFree;
      BroadcastPowerupTaken(o, *p);
      return false;
    }
  // Unlike a weapon, a powerup copy also ends itself in lava or a death area. ItemLife sends
  // nothing for a copy, so this stays local.
  if (HazardAt(o)) o.counter = 0;
  if (o.remotecopy == 0 && o.y > kLostDepth) o.counter = 0;
  ItemLife(o);
  ItemPhysics(o);
  return false;
}

// Returns true when the weapon is new to the player; the ammunition is added either way. While a
// demo plays, nothing is given.
bool GiveDroppedWeapon(Tplayer& p, int weapon) {
  if (Match().DemoPlaying || weapon < WPN_SHOTGUN || weapon > WPN_BFG) return false;
  const WeaponGift& g = kWeaponGifts[weapon];
  const bool had = p.*g.owned != 0;
  p.*g.owned = 1;
  AddAmmo(p, weapon, g.ammo);
  return !had;
}

void GiveDroppedPowerup(Tplayer& p, int type, int seconds) {
  if (type < 0 || type > PW_INVIS) return;
  // Replaces the timer and does not add to it: a player with 10 left who takes an item with 25
  // ends at 25.
  p.*kPowerups[type].timer = static_cast<uint8_t>(seconds);
  PlaySoundAtPlayer(kPowerups[type].sound, p);
}

void BroadcastWeaponDrop(const TMonoSprite& o) {
  const uint16_t dropper = DropperId(o);
  WeaponRecord(drop_wire::DDEMO_WEAPONDROP, o, dropper);
  // On a client the call ends here after the record is written, which is how ReceiveWeaponDrop
  // uses it to put a received drop into a demo.
  if (NetworkRole() != 1) return;
  const auto m = WeaponMessage(drop_wire::MMP_WEAPONDROP, o, dropper);
  SendToAll(m.bytes, m.size, true);
}

void BroadcastPowerupDrop(const TMonoSprite& o) {
  const uint16_t dropper = DropperId(o);
  PowerupRecord(drop_wire::DDEMO_POWERUPDROP, o, dropper);
  if (NetworkRole() != 1) return;
  const auto m = PowerupMessage(drop_wire::MMP_POWERUPDROP, o, dropper);
  SendToAll(m.bytes, m.size, true);
}

namespace {
void TakenEvent(uint8_t record, uint8_t message, const TMonoSprite& o, const Tplayer& p, bool again) {
  uint8_t rec[4];
  PutU16(rec, o.dxid);
  PutU16(rec + 2, p.dxid);
  WriteDemoRecord(record, rec, sizeof rec);
  if (NetworkRole() != 1) return;
  uint8_t msg[5] = {message};
  PutU16(msg + 1, o.dxid);
  PutU16(msg + 3, p.dxid);
  SendToAll(msg, sizeof msg, true);
  // Weapon takes are also handed to the rebroadcast; powerup takes pass false and are sent once
  // from here.
  if (again) NetPort().ScheduleRebroadcast(msg, sizeof msg);
}
}  // namespace

void BroadcastWeaponTaken(const TMonoSprite& o, const Tplayer& p) {
  if (BotDllActive()) BotPort().DroppableWeaponTaken(o.dxid, p.dxid);
  TakenEvent(drop_wire::DDEMO_WEAPONTAKEN, drop_wire::MMP_WEAPONTAKEN, o, p, true);
}

void BroadcastPowerupTaken(const TMonoSprite& o, const Tplayer& p) {
  TakenEvent(drop_wire::DDEMO_POWERUPTAKEN, drop_wire::MMP_POWERUPTAKEN, o, p, false);
}

void BroadcastItemRest(const TMonoSprite& o) {
  Packet<10> r;
  r.U16(o.dxid);
  PutPosition(r, o);
  WriteRecord(drop_wire::DDEMO_ITEMREST, r);
  if (NetworkRole() != 1) return;
  Packet<11> m;
  m.U8(drop_wire::MMP_ITEMREST);
  m.U16(o.dxid);
  PutPosition(m, o);
  SendToAll(m.bytes, m.size, true);
}

void BroadcastItemRemoved(const TMonoSprite& o) {
  // The id fills the first two of the record's six bytes and the rest stay zero. In the message it
  // sits at offset 2, behind the kind and a zero byte.
  uint8_t rec[6] = {};
  PutU16(rec, o.dxid);
  WriteDemoRecord(drop_wire::DDEMO_OBJDESTROY, rec, sizeof rec);
  if (NetworkRole() != 1) return;
  uint8_t msg[8] = {drop_wire::TMP_cl_ObjDestroy, 0};
  PutU16(msg + 2, o.dxid);
  SendToAll(msg, sizeof msg, true);
}

void SendWeaponDropTo(const std::string& ip, uint16_t port, const TMonoSprite& o) {
  if (NetworkRole() != 1) return;
  // Describes an item already lying there to a single address. The object kind and a dropper of 0
  // tell the receiver that no throw took place, so it picks the facing at random.
  const auto m = WeaponMessage(drop_wire::MMP_WEAPONOBJECT, o, 0);
  NetPort().SendToAddress(ip, port, m.bytes, m.size, true);
}

void SendPowerupDropTo(const std::string& ip, uint16_t port, const TMonoSprite& o) {
  if (NetworkRole() != 1) return;
  const auto m = PowerupMessage(drop_wire::MMP_POWERUPOBJECT, o, 0);
  NetPort().SendToAddress(ip, port, m.bytes, m.size, true);
}

// These two write the items already present into a demo, with dropper 0 and the object kinds,
// which DemoApplyWeaponDrop and DemoApplyPowerupDrop accept beside the drop kinds.
void DemoWriteWeaponDrop(const TMonoSprite& o) { WeaponRecord(drop_wire::DDEMO_WEAPONOBJECT, o, 0); }
void DemoWritePowerupDrop(const TMonoSprite& o) { PowerupRecord(drop_wire::DDEMO_POWERUPOBJECT, o, 0); }

void ReceiveWeaponDrop(const uint8_t* msg, size_t len) {
  if (NetworkRole() != 2 || msg == nullptr) return;
  ByteReader r(msg, len);
  const uint8_t kind = r.U8();
  const uint8_t weapon = r.U8();
  const uint16_t id = r.U16(), dropper = r.U16();
  const float x = r.F32(), y = r.F32(), dx = r.F32(), dy = r.F32();
  // The reader's state is tested once after all the fields, so a message that is too short is
  // refused before any slot is touched.
  if (!r.Ok() || (kind != drop_wire::MMP_WEAPONDROP && kind != drop_wire::MMP_WEAPONOBJECT)) return;
  if (weapon < WPN_SHOTGUN || weapon > WPN_BFG || !SanePosition(x, y, dx, dy)) return;
  // A resent drop must not make a second copy: the id is looked up in every
  // slot before a free one is taken.
  if (kind == drop_wire::MMP_WEAPONDROP && LiveItemWithId("weapon", id)) return;
  TMonoSprite* o = NewCopy("weapon", id, x, y, dx, dy, dropper, 0);
  if (o == nullptr) return;
  o->param = weapon;
  // Random(2) gives 0 or 1, which are the two facings.
  o->param2 = kind == drop_wire::MMP_WEAPONDROP ? FacingOfDropper(dropper, true) : static_cast<uint8_t>(Random(2));
  if (DemoRecordingNow()) BroadcastWeaponDrop(*o);
}

void ReceivePowerupDrop(const uint8_t* msg, size_t len) {
  if (NetworkRole() != 2 || msg == nullptr) return;
  ByteReader r(msg, len);
  const uint8_t kind = r.U8();
  // The seconds come before the type, matching PowerupMessage; swapped, a time would be taken for
  // a type.
  const uint8_t seconds = r.U8(), type = r.U8();
  const uint16_t id = r.U16(), dropper = r.U16();
  const float x = r.F32(), y = r.F32(), dx = r.F32(), dy = r.F32();
  if (!r.Ok() || (kind != drop_wire::MMP_POWERUPDROP && kind != drop_wire::MMP_POWERUPOBJECT)) return;
  if (type > PW_INVIS || !SanePosition(x, y, dx, dy)) return;
  // Only the drop kind is checked for duplicates; an object message makes its copy even if the id
  // is already live.
  if (kind == drop_wire::MMP_POWERUPDROP && LiveItemWithId("powerup", id)) return;
  TMonoSprite* o = NewCopy("powerup", id, x, y, dx, dy, dropper, 0);
  if (o == nullptr) return;
  o->param2 = type;
  o->param = seconds;
  if (DemoRecordingNow()) BroadcastPowerupDrop(*o);
}

void DemoApplyWeaponDrop(uint8_t kind, const uint8_t* body, size_t len) {
  // Records are applied only during playback, so the network receivers and these routines do not
  // both build copies from one source.
  if (!Match().DemoPlaying || body == nullptr) return;
  if (kind != drop_wire::DDEMO_WEAPONDROP && kind != drop_wire::DDEMO_WEAPONOBJECT) return;
  ByteReader r(body, len);
  const uint16_t id = r.U16(), dropper = r.U16();
  const uint8_t weapon = r.U8();
  const float x = r.F32(), y = r.F32(), dx = r.F32(), dy = r.F32();
  if (!r.Ok() || weapon < WPN_SHOTGUN || weapon > WPN_BFG || !SanePosition(x, y, dx, dy)) return;
  TMonoSprite* o = NewCopy("weapon", id, x, y, dx, dy, dropper, 1);
  if (o == nullptr) return;
  o->param = weapon;
  // Without the dropper among the players the item faces left, as the slot 0 fallback is switched
  // off for demos.
  o->param2 = kind == drop_wire::DDEMO_WEAPONDROP ? FacingOfDropper(dropper, false) : static_cast<uint8_t>(Random(2));
}

void DemoApplyPowerupDrop(uint8_t kind, const uint8_t* body, size_t len) {
  if (!Match().DemoPlaying || body == nullptr) return;
  if (kind != drop_wire::DDEMO_POWERUPDROP && kind != drop_wire::DDEMO_POWERUPOBJECT) return;
  ByteReader r(body, len);
  // In a record the ids come before the seconds and the type, the reverse of the message, so
  // ReceivePowerupDrop cannot parse this body.
  const uint16_t id = r.U16(), dropper = r.U16();
  const uint8_t seconds = r.U8(), type = r.U8();
  const float x = r.F32(), y = r.F32(), dx = r.F32(), dy = r.F32();
  if (!r.Ok() || type > PW_INVIS || !SanePosition(x, y, dx, dy)) return;
  TMonoSprite* o = NewCopy("powerup", id, x, y, dx, dy, dropper, 1);
  if (o == nullptr) return;
  o->param2 = type;
  o->param = seconds;
}

}  // namespace vrl
