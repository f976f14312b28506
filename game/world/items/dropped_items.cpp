/*
 * Turns a player's weapon or powerup into a pool object that flies out, settles, and ends by being
 * taken, by a hazard or by its countdown. The maker, where remotecopy is 0, decides pickups and
 * reports drop, rest, pickup and removal to the demo and, as a server, to the clients. Clients and
 * demo playback build copies from messages and records and run the same physics on them. A weapon
 * keeps its number in param and its facing in param2; a powerup keeps its seconds in param and its
 * type in param2. Both reuse fangle for the dropper's id.
 */
#include "game/world/items/dropped_items.h"

#include <algorithm>
#include <cmath>

#include "common/game_math.h"
#include "common/map_file.h"
#include "game/protocol/game_type.h"
#include "game/protocol/sounds.h"
#include "game/world/items/item_pickup.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/screen_view.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/objects/object_kinds.h"
#include "game/world/objects/object_pictures.h"
#include "game/world/objects/shot_collision.h"
#include "game/world/players/players.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

constexpr double kItemGravity = 5.0;
constexpr double kLostDepth = 4000;
constexpr uint8_t kPowerupDropMinimum = 3;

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

// Indexed by weapon number. Entries 0 and 1 hold null pointers, so a caller must keep the number
// in 2..8 before using owned.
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
  o.y = p.crouch ? p.y + 6 : p.y - 1;
  o.dxid = NewObjectId();
  o.remotecopy = 0;
  o.layer = 1;
  o.age = 0;
  o.gravity = kItemGravity;
  // Marks the resting place as not announced yet; DropPhysics sets it to 1 once it has.
  o.subkind = 0;
  o.counter = kDroppedItemLife;
  o.owner = PlayerHandle::Of(&p);
  o.x += FacingRight(p) ? 6 : -6;
}

// A small hop: a Random(16) of 4 gives dx = (4 - 8) / 7 = -0.57, and a Random(8) of 3 gives dy =
// -1 - 3 / 6 = -1.5, which is upwards.
void ThrowOut(TMonoSprite& o, const Tplayer& p) {
  o.dx = (Random(16) - 8) / 7.0;
  o.dy = -1 - Random(8) / 6.0;
  o.halfsize = 4;
  // A lying item has no flight angle, so the field carries the dropper's id, which DropperId reads
  // back for messages.
  o.fangle = p.dxid;
}

// Converting a double outside the target's range to an integer is undefined, so anything that
// cannot be an id becomes 0.
uint16_t DropperId(const TMonoSprite& o) {
  return std::isfinite(o.fangle) && o.fangle >= 0 && o.fangle <= 65535 ? static_cast<uint16_t>(o.fangle) : 0;
}

// A drop event of a lying item, as any of its messages and records: the
// weapon forms (WeaponDropMsg, WeaponObjectMsg, WeaponDropRecord,
// WeaponObjectRecord) and the powerup forms, which carry the seconds left
// before the type. The fields have the same names in each form; the byte
// order is the struct's. `dropper` is 0 in the object forms.
template <class Event>
Event WithMotion(const TMonoSprite& o, uint16_t dropper) {
  Event e;
  e.object = o.dxid;
  e.dropper = dropper;
  e.x = static_cast<float>(o.x);
  e.y = static_cast<float>(o.y);
  e.dx = static_cast<float>(o.dx);
  e.dy = static_cast<float>(o.dy);
  return e;
}
template <class Event>
Event WeaponDropOf(const TMonoSprite& o, uint16_t dropper) {
  Event e = WithMotion<Event>(o, dropper);
  e.weapon = o.param;
  return e;
}
template <class Event>
Event PowerupDropOf(const TMonoSprite& o, uint16_t dropper) {
  Event e = WithMotion<Event>(o, dropper);
  e.seconds = o.param;
  e.powerup = o.param2;
  return e;
}

bool HazardAt(const TMonoSprite& o) {
  const uint8_t code = CellCode(Div(Trunc32(o.x), kCellWidth), Div(Trunc32(o.y), kCellHeight));
  return code == BRICK_LAVA || code == BRICK_DEATH_AREA;
}

// The first living player who may pick up and whose box reaches the item.
Tplayer* Taker(const TMonoSprite& o) {
  for (int s = 0; s < kMaxPlayers; ++s) {
    Tplayer* p = Player(s);
    if (p == nullptr || p->pickupblock != 0 || p->health <= 0 || p->dead != 0) continue;
    if (p->x - 16 <= o.x && o.x <= p->x + 16 && p->y - 16 <= o.y && o.y <= p->y + 32) return p;
  }
  return nullptr;
}

// Counts the item's life down; at its end the item is freed (the maker
// tells the others first). The physics still run in this frame.
void ItemLife(TMonoSprite& o) {
  // A counter of 1 drops to 0 and the item lives one more frame; a counter already 0 ends it now.
  // That is why the think functions write 0 just before calling this.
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
  TMonoSprite* o = FindFreeObject();
  if (o == nullptr) return nullptr;
  o->objname = kind;
  o->x = x;
  o->y = y;
  o->dx = dx;
  o->dy = dy;
  o->dxid = id;
  o->remotecopy = 1;
  o->layer = layer;
  o->age = 0;
  o->gravity = kItemGravity;
  o->subkind = 0;
  // Kept in the same field as on the maker's side, so a client that records a demo writes the
  // dropper it was told.
  o->fangle = dropper;
  o->counter = kDroppedItemCopyLife;
  o->halfsize = 4;
  o->owner.Clear();
  o->dead = kObjLive;
  return o;
}

// Facing of a copy: the dropper's; without a player of that id a client
// takes slot 0's player, a demo faces left.
uint8_t FacingOfDropper(uint16_t dropper, bool fall_back_to_slot0) {
  if (const Tplayer* p = PlayerById(dropper)) return FacingRight(*p) ? 1 : 0;
  const Tplayer* first = fall_back_to_slot0 ? Player(0) : nullptr;
  return first != nullptr && FacingRight(*first) ? 1 : 0;
}

}  // namespace

// One frame of falling. An item whose dx and dy are both 0 is at rest: the maker announces that
// once, with subkind as the mark, and nothing moves afterwards. Otherwise the speed is changed
// first, then the position, and the probes at the new position stop or turn the item.
void DropPhysics(TMonoSprite& o, void (*announce_rest)(const TMonoSprite&), DropLanding landing) {
  if (o.dx == 0 && o.dy == 0) {
    if (o.remotecopy == 0 && o.subkind == 0) {
      announce_rest(o);
      o.subkind = 1;
    }
    return;
  }
  if (o.dy > -0.3 && o.dy < 0.3 && o.dx > -0.3 && o.dx < 0.3 && SolidAtPixel(o.x, o.y + 2)) {
    o.dx = 0;
    return;
  }
  o.dy += 0.02 * o.gravity;
  // Only upward speed is damped: dy -1 becomes -0.9 with item gravity and then -0.9 / 1.025 =
  // -0.88, while a falling item speeds up freely until the clamp below.
  if (o.dy < 0) o.dy /= 1.025;
  o.dx /= 1.003;
  o.x += o.dx;
  o.y += o.dy;
  if (SolidAtPixel(o.x - 7, o.y) || SolidAtPixel(o.x + 7, o.y)) o.dx = 0;
  if (SolidAtPixel(o.x, o.y - 12)) {
    if (o.dy < 0) o.dy = -o.dy;
    o.dx /= 1.07;
  }
  // An item that sank into a solid cell of row r is put at r * kCellHeight - 1, the last pixel
  // above that cell, and counts as at rest from the next frame.
  if (landing == DropLanding::kOntoCellTop && SolidAtPixel(o.x, o.y)) {
    o.y = Div(Round32(o.y), kCellHeight) * kCellHeight - 1;
    o.dy = 0;
    o.dx = 0;
  } else if (landing == DropLanding::kWhereItIs && SolidAtPixel(o.x, o.y + 2)) {
    o.dx = 0;
    o.dy = 0;
  }
  // The limits come after the move, so they shape the next frame's step rather than this one.
  o.dy = std::clamp(o.dy, -5.0, 5.0);
  o.dx = std::clamp(o.dx, -7.0, 7.0);
  // Near-zero speeds are snapped to exactly 0, as the rest test at the top compares with 0 and
  // would not see a tiny leftover.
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
  // The range test on w stands before ammo[w], so a number past the last weapon does not index the
  // array. A weapon without ammo leaves nothing behind.
  if (w == WPN_GAUNTLET || w == WPN_MACHINEGUN || w > WPN_BFG || p->ammo[w] == 0) return;
  if (gt == GT_RAILARENA || gt == GT_TRIXARENA || gt == GT_PRACTICE) return;
  TMonoSprite* o = FindFreeObject();
  if (o == nullptr) return;
  FillDrop(*o, *p, "weapon");
  o->param2 = FacingRight(*p) ? 1 : 0;
  o->param = w;
  ThrowOut(*o, *p);
  o->dead = kObjLive;
  BroadcastWeaponDrop(*o);
}

void DropPlayerPowerup(Tplayer* p) {
  if (p == nullptr) {
    ConsolePrint("^1ERROR: null player weapon drop");
    return;
  }
  // At most one powerup drops per call, the first in priority order with 3 or more left: quad 2
  // and regen 10 drop regen, and the quad timer is untouched.
  int type = -1;
  for (uint8_t t : kDropPriority)
    if (p->*kPowerups[t].timer >= kPowerupDropMinimum) {
      type = t;
      break;
    }
  // Leaving here, or below on a full pool, keeps the player's timer, which is cleared only after a
  // slot is found.
  if (type < 0 || Vars().gametype == GT_TEAMPLAY) return;
  TMonoSprite* o = FindFreeObject();
  if (o == nullptr) return;
  FillDrop(*o, *p, "powerup");
  o->param2 = static_cast<uint8_t>(type);
  o->param = p->*kPowerups[type].timer;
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
  c.pattern = o.param - 1;
  const bool right = o.param2 == 1;
  c.angle = right ? 65 : 64;
  c.effect = right ? 2 : 0x202;
  DrawWorld(c);
}

void DrawDroppedPowerup(TMonoSprite& o) {
  const int x = Trunc32(o.x), y = Trunc32(o.y);
  if (!PointInView(x, y, 64) || o.param2 > PW_INVIS) return;
  WorldDrawCall c;
  c.op = DrawOp::DrawRotated;
  c.image = kImgFinePowerups + o.param2;
  c.x = x;
  c.y = y - 12;
  c.angle = 64;
  c.scale = 256;
  // The picture changes every 64 units of frame time and repeats after 20: a time of 1000 gives
  // 15, and 1300 gives 20 % 20 = 0.
  c.pattern = static_cast<int>((CurrentFrameTime() / 64) % 20);
  c.effect = 2;
  DrawWorld(c);
}

// The maker tries a pickup first and returns on success, so a taken item neither ages nor moves
// again.
bool DroppedWeaponThink(TMonoSprite& o) {
  if (o.remotecopy == 0 && PickupsAllowed())
    if (Tplayer* p = Taker(o)) {
      PlaySoundAtPlayer(SND_WPKUP, *p);
      GiveDroppedWeapon(*p, o.param);
      if (!p->remote) ShowWeaponBar(PlayerSlot(p));
      StartBarFlash(*p);
      o.dead = kObjFree;
      // The object is free by now, but its fields stay until a spawner reuses the slot, so the
      // message can still be built.
      BroadcastWeaponTaken(o, *p);
      return false;
    }
  // Only the maker ends a weapon early; a copy lying in lava keeps its own countdown.
  if (o.remotecopy == 0 && (HazardAt(o) || o.y > kLostDepth)) o.counter = 0;
  ItemLife(o);
  DropPhysics(o, BroadcastItemRest, DropLanding::kOntoCellTop);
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
  // Copies test hazards too, so a powerup copy goes away by itself there, while the fall limit is
  // left to the maker.
  if (HazardAt(o)) o.counter = 0;
  if (o.remotecopy == 0 && o.y > kLostDepth) o.counter = 0;
  ItemLife(o);
  DropPhysics(o, BroadcastItemRest, DropLanding::kOntoCellTop);
  return false;
}

// True means the player did not own the weapon before. Ammo is added either way: taking a second
// shotgun passes 10 to AddAmmo and returns false. In demo playback nothing is given.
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
  p.*kPowerups[type].timer = static_cast<uint8_t>(seconds);
  PlaySoundAtPlayer(kPowerups[type].sound, p);
}

// The demo record comes before the role test, so local games and clients can record drops too;
// only a server goes on to send.
void BroadcastWeaponDrop(const TMonoSprite& o) {
  const uint16_t dropper = DropperId(o);
  WriteDemoRecord(WeaponDropOf<WeaponDropRecord>(o, dropper));
  if (NetworkRole() != NetRole::kServer) return;
  SendToAll(WeaponDropOf<WeaponDropMsg>(o, dropper));
}

void BroadcastPowerupDrop(const TMonoSprite& o) {
  const uint16_t dropper = DropperId(o);
  WriteDemoRecord(PowerupDropOf<PowerupDropRecord>(o, dropper));
  if (NetworkRole() != NetRole::kServer) return;
  SendToAll(PowerupDropOf<PowerupDropMsg>(o, dropper));
}

namespace {
// The record and the message of a take share their fields; a weapon's
// message goes out twice (now and once more later).
template <class Message, class Record>
void TakenEvent(const TMonoSprite& o, const Tplayer& p, bool again) {
  Message msg;
  msg.object = o.dxid;
  msg.player = p.dxid;
  WriteDemoRecord(Record{msg});
  if (NetworkRole() != NetRole::kServer) return;
  if (again) SendToAll(msg);
  else SendToAll(msg);
}
}  // namespace

void BroadcastWeaponTaken(const TMonoSprite& o, const Tplayer& p) {
  // The bot plug-in is told directly, before the role test, so it hears of pickups in a local game
  // as well.
  if (BotDllActive()) BotPort().DroppableWeaponTaken(o.dxid, p.dxid);
  TakenEvent<WeaponTakenMsg, WeaponTakenRecord>(o, p, true);
}

void BroadcastPowerupTaken(const TMonoSprite& o, const Tplayer& p) {
  TakenEvent<PowerupTakenMsg, PowerupTakenRecord>(o, p, false);
}

void BroadcastItemRest(const TMonoSprite& o) {
  const ItemRestMsg msg{.object = o.dxid, .x = static_cast<float>(o.x), .y = static_cast<float>(o.y)};
  WriteDemoRecord(ItemRestRecord{msg});
  if (NetworkRole() != NetRole::kServer) return;
  SendToAll(msg);
}

void BroadcastItemRemoved(const TMonoSprite& o) {
  WriteDemoRecord(ObjDestroyRecord{.object = o.dxid, .x = 0, .y = 0});
  if (NetworkRole() != NetRole::kServer) return;
  SendToAll(ObjDestroyMsg{.zero = {}, .object = o.dxid, .x = 0, .y = 0}, SendAs::kReliable);
}

void SendWeaponDropTo(const std::string& ip, uint16_t port, const TMonoSprite& o) {
  if (NetworkRole() != NetRole::kServer) return;
  SendToAddress(ip, port, WeaponDropOf<WeaponObjectMsg>(o, 0));
}

void SendPowerupDropTo(const std::string& ip, uint16_t port, const TMonoSprite& o) {
  if (NetworkRole() != NetRole::kServer) return;
  SendToAddress(ip, port, PowerupDropOf<PowerupObjectMsg>(o, 0));
}

void DemoWriteWeaponDrop(const TMonoSprite& o) { WriteDemoRecord(WeaponDropOf<WeaponObjectRecord>(o, 0)); }
void DemoWritePowerupDrop(const TMonoSprite& o) { WriteDemoRecord(PowerupDropOf<PowerupObjectRecord>(o, 0)); }

namespace {

// A client's copy of a lying weapon: a drop (MMP_WEAPONDROP) faces as its
// dropper and is never made twice; a lying weapon told to a joining client
// (MMP_WEAPONOBJECT) faces at random.
void ReceiveWeapon(const WeaponDropMsg& m, bool drop) {
  if (NetworkRole() != NetRole::kClient) return;
  if (m.weapon < WPN_SHOTGUN || m.weapon > WPN_BFG || !SanePosition(m.x, m.y, m.dx, m.dy)) return;
  // A resent drop must not make a second copy: the id is looked up in every
  // slot before a free one is taken.
  if (drop && LiveObjectWithId(m.object, "weapon")) return;
  TMonoSprite* o = NewCopy("weapon", m.object, m.x, m.y, m.dx, m.dy, m.dropper, 0);
  if (o == nullptr) return;
  o->param = m.weapon;
  o->param2 = drop ? FacingOfDropper(m.dropper, true) : static_cast<uint8_t>(Random(2));
  // On a client this call just writes the demo record, as the send is for servers. It must come
  // after param is set, which the record copies.
  if (DemoRecordingNow()) BroadcastWeaponDrop(*o);
}

void ReceivePowerup(const PowerupDropMsg& m, bool drop) {
  if (NetworkRole() != NetRole::kClient) return;
  if (m.powerup > PW_INVIS || !SanePosition(m.x, m.y, m.dx, m.dy)) return;
  if (drop && LiveObjectWithId(m.object, "powerup")) return;
  TMonoSprite* o = NewCopy("powerup", m.object, m.x, m.y, m.dx, m.dy, m.dropper, 0);
  if (o == nullptr) return;
  o->param2 = m.powerup;
  o->param = m.seconds;
  if (DemoRecordingNow()) BroadcastPowerupDrop(*o);
}

// A playback's copy: a drop (DDEMO_WEAPONDROP) faces as its dropper, a
// lying weapon at the start of the recording (DDEMO_WEAPONOBJECT) at random.
void ApplyWeaponRecord(const WeaponDropRecord& r, bool drop) {
  if (!Match().DemoPlaying) return;
  if (r.weapon < WPN_SHOTGUN || r.weapon > WPN_BFG || !SanePosition(r.x, r.y, r.dx, r.dy)) return;
  // Playback copies go on layer 1, as a maker's own drops do, while network copies use layer 0.
  TMonoSprite* o = NewCopy("weapon", r.object, r.x, r.y, r.dx, r.dy, r.dropper, 1);
  if (o == nullptr) return;
  o->param = r.weapon;
  o->param2 = drop ? FacingOfDropper(r.dropper, false) : static_cast<uint8_t>(Random(2));
}

void ApplyPowerupRecord(const PowerupDropRecord& r) {
  if (!Match().DemoPlaying) return;
  if (r.powerup > PW_INVIS || !SanePosition(r.x, r.y, r.dx, r.dy)) return;
  TMonoSprite* o = NewCopy("powerup", r.object, r.x, r.y, r.dx, r.dy, r.dropper, 1);
  if (o == nullptr) return;
  o->param2 = r.powerup;
  o->param = r.seconds;
}

}  // namespace

// The two message forms share one receiver. The flag marks a fresh drop, which gets the duplicate
// check and the dropper's facing.
void ReceiveWeaponDrop(const WeaponDropMsg& msg) { ReceiveWeapon(msg, true); }
void ReceiveWeaponDrop(const WeaponObjectMsg& msg) { ReceiveWeapon(msg, false); }
void ReceivePowerupDrop(const PowerupDropMsg& msg) { ReceivePowerup(msg, true); }
void ReceivePowerupDrop(const PowerupObjectMsg& msg) { ReceivePowerup(msg, false); }

void DemoApplyWeaponDrop(const WeaponDropRecord& rec) { ApplyWeaponRecord(rec, true); }
void DemoApplyWeaponDrop(const WeaponObjectRecord& rec) { ApplyWeaponRecord(rec, false); }
// Powerups have no facing, so both record forms are applied alike and no flag is needed.
void DemoApplyPowerupDrop(const PowerupDropRecord& rec) { ApplyPowerupRecord(rec); }
void DemoApplyPowerupDrop(const PowerupObjectRecord& rec) { ApplyPowerupRecord(rec); }

}  // namespace vrl
