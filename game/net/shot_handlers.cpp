#include "game/net/shot_handlers.h"

#include <algorithm>

#include "common/game_math.h"
#include "game/frame/frame_state.h"
#include "game/net/event_checks.h"
#include "game/net/fire_requests.h"
#include "game/net/message_dispatch.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/state/match_state.h"
#include "game/world/weapons/damage.h"
#include "game/world/weapons/launch_values.h"
#include "game/world/weapons/weapon_launch.h"
#include "game/world/weapons/weapons.h"

namespace vrl {

namespace {

constexpr uint8_t kQuadSoundWait = 50;

bool IsServer() { return NetworkRole() == NetRole::kServer; }
void OnFire(const FireMsg& msg, const Sender& from) { ServeFireRequest(msg, false, from.address, from.port); }

void OnFireRail(const FireRailMsg& msg, const Sender& from) { ServeFireRequest(msg, true, from.address, from.port); }

// The quad sound of a copied shot, at a point.
void QuadSoundAt(Tplayer& owner, double x, double y) {
  if (owner.quad == 0 || owner.quadsoundtimer != 0) return;
  PlaySoundAt(SND_DAMAGE3, x, y);
  owner.quadsoundtimer = kQuadSoundWait;
}

// The copy of this id that the owner already has (a resent announcement).
bool CopyExists(const char* kind, const Tplayer& owner, uint16_t id) {
  const PlayerHandle who = PlayerHandle::Of(&owner);
  for (int i = 0; i < kMaxObjects; ++i) {
    const TMonoSprite* o = GameObject(i);
    if (o->dead == kObjLive && o->objname == kind && o->owner == who && o->dxid == id) return true;
  }
  return false;
}

// A projectile copy of the owner's, in the first free slot; null when the
// owner has it already or the pool is full.
TMonoSprite* NewCopy(Tplayer& owner, Flyer kind, uint16_t id, double x, double y, double angle) {
  if (CopyExists(kind == Flyer::Plasma ? "plasma" : "rocket", owner, id)) return nullptr;
  TMonoSprite* o = NewFlyer(owner, kind);
  if (o == nullptr) return nullptr;
  if (kind == Flyer::Plasma) o->halfsize = 4;
  PlaceFlyer(*o, {id, x, y, angle});
  return o;
}

template <class Record>
Record ShotRecord(uint16_t id, uint16_t owner, double angle, float x, float y) {
  Record rec;
  rec.object = id;
  rec.shooter = owner;
  rec.angle = static_cast<float>(angle);
  rec.x = x;
  rec.y = y;
  return rec;
}

void OnSpawnRocket(const SpawnRocketMsg& msg, const Sender&) {
  Tplayer* owner = EventPlayer(msg.owner);
  if (owner == nullptr) return;
  const bool bfg = msg.bfg == 1;
  TMonoSprite* o = NewCopy(*owner, bfg ? Flyer::Bfg : Flyer::Rocket, msg.object, msg.x, msg.y, msg.angle);
  if (o == nullptr) return;
  if (bfg) WriteDemoRecord(ShotRecord<FireBfgRecord>(msg.object, msg.owner, o->fangle, msg.x, msg.y));
  else WriteDemoRecord(ShotRecord<FireRocketRecord>(msg.object, msg.owner, o->fangle, msg.x, msg.y));
  PlaySoundAt(bfg ? SND_BFG_FIRE : SND_ROCKET, o->x, o->y);
  QuadSoundAt(*owner, o->x, o->y);
}

void OnSpawnPlasma(const SpawnPlasmaMsg& msg, const Sender&) {
  Tplayer* owner = EventPlayer(msg.owner);
  if (owner == nullptr) return;
  TMonoSprite* o = NewCopy(*owner, Flyer::Plasma, msg.object, msg.x, msg.y, msg.angle);
  if (o == nullptr) return;
  WriteDemoRecord(ShotRecord<FirePlasmaRecord>(msg.object, msg.owner, o->fangle, msg.x, msg.y));
  PlaySoundAt(SND_PLASMA, o->x, o->y);
  QuadSoundAt(*owner, o->x, o->y);
}

void OnSpawnGrenade(const SpawnGrenadeMsg& msg, const Sender&) {
  Tplayer* owner = EventPlayer(msg.owner);
  if (owner == nullptr || CopyExists("grenade", *owner, msg.object)) return;
  TMonoSprite* o = NewGrenade(*owner);
  if (o == nullptr) return;
  PlaceGrenade(*o, {msg.object, msg.x, msg.y, msg.dx, msg.dy, static_cast<double>(msg.angle), msg.life});
  o->remotecopy = 1;
  FireGrenadeRecord rec;
  rec.object = msg.object;
  rec.shooter = msg.owner;
  rec.x = msg.x;
  rec.y = msg.y;
  rec.dx = msg.dx;
  rec.dy = msg.dy;
  rec.angle = static_cast<float>(o->fangle);
  rec.life = msg.life;
  WriteDemoRecord(rec);
  PlaySoundAtPlayer(SND_GRENADE, *owner);
  QuadSoundAt(*owner, owner->x, owner->y);
}

// A fading rail trail; it hits nothing (the server's trail did).
void OnRailTrail(const RailTrailMsg& msg, const Sender&) {
  if (!Frame().InMenu) ApplyRailTrail(msg);
}

// The older one-frame shaft beam in place of the owner's earlier one.
void OnShaftStreem(const ShaftStreemMsg& msg, const Sender&) {
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite* o = GameObject(i);
    const Tplayer* owner = o->owner.Get();
    if (o->dead != kObjLive || o->objname != "shaft" || owner == nullptr || owner->dxid != msg.owner) continue;
    o->dead = kObjFree;
    break;
  }
  Tplayer* owner = EventPlayer(msg.owner);
  TMonoSprite* o = owner != nullptr ? NewShot(*owner, "shaft") : nullptr;
  if (o == nullptr) {
    ConsolePrint("neterror: MMP_SHAFTSTREEM: dxid owner not found");
    return;
  }
  Tplayer& p = *owner;
  o->fxtimer = 1;
  o->age = 0;
  o->subkind = 1;
  o->x = o->endx = static_cast<double>(Trunc(p.x));
  o->y = o->endy = static_cast<double>(Trunc(p.y + LaunchOffset(p)));
  o->dxid = 0;
  o->kindflag = msg.length;
  o->fangle = msg.angle;
  o->remotecopy = 1;
  FireShaftRecord rec{};
  rec.shooter = p.dxid;
  rec.end_x = RoundWord(o->x);
  rec.end_y = RoundWord(o->y);
  rec.angle = static_cast<float>(o->fangle);
  rec.length = msg.length;
  WriteDemoRecord(rec);
  if (p.shaftsoundtimer == 0) {
    PlaySoundAtPlayer(SND_LG_START, p);
    p.shaftsoundtimer = 2;
    QuadSoundAt(p, p.x, p.y);
  }
  if (p.quad > 0) p.quadsoundtimer = kQuadSoundWait;
  if (p.remote) {
    p.shaftsoundtimer = static_cast<uint8_t>(std::min(255, p.shaftsoundtimer + 2));
    p.shaftframe = p.shaftframe >= 15 ? 0 : static_cast<uint8_t>(p.shaftframe + 1);
  }
  if (p.shaftsoundtimer >= 22) {
    PlaySoundAtPlayer(SND_LG_HUM, p);
    p.shaftsoundtimer = 2;
  }
}

void OnObjDestroy(const ObjDestroyMsg& msg, const Sender&) {
  if (msg.object == 0) {
    ConsolePrint("neterror: null TMP_cl_ObjDestroy...");
    return;
  }
  ApplyObjectEnd(msg, EventFrom::kServer);
}

// The continuous weapons: a server takes them only from the player's own
// machine, and (but the shaft's start) passes them on before it applies
// them.
template <class M>
bool FromShooter(const M& msg, const Sender& from) {
  return PeerSpeaksFor(msg.player, from.address, from.port);
}

void OnGauntlet(const GauntletMsg& msg, const Sender& from) {
  if (!FromShooter(msg, from)) return;
  Tplayer* p = EventPlayer(msg.player, Whose::Living);
  if (p == nullptr) return;
  if (IsServer()) {
    if (!ShotsTakenNow()) return void(DropEvent(from.address, from.port, "no shots now"));
    RelayToOthers(from.address, from.port, msg);
  }
  p->gauntletframe = 1;
  if (IsServer()) {
    p->aim = std::clamp<double>(msg.aim, -100, 100);
    p->refire = 0;
    p->weapon = WPN_GAUNTLET;
    FireGauntlet(*p);
  }
  WriteDemoRecord(MuzzleFlashRecord{.player = msg.player, .on = 1});
}

void OnFlashOff(const FlashOffMsg& msg, const Sender& from) {
  if (!FromShooter(msg, from)) return;
  Tplayer* p = EventPlayer(msg.player, Whose::Living);
  if (p == nullptr) return;
  if (IsServer()) RelayToOthers(from.address, from.port, msg);
  p->gauntletframe = 0;
  WriteDemoRecord(MuzzleFlashRecord{.player = msg.player, .on = 0});
}

// A server fires the shaft from its own count of the player's ammunition
// and tells every machine, the sender included, that count.
void OnShaftStart(const ShaftStartMsg& received, const Sender& from) {
  if (Frame().InMenu || !FromShooter(received, from)) return;
  ShaftStartMsg msg = received;
  Tplayer* p = EventPlayer(msg.player);
  if (p == nullptr) return;
  if (IsServer()) {
    if (p->health < 1 || p->dead != 0) return;
    if (!ShotsTakenNow()) return void(DropEvent(from.address, from.port, "no shots now"));
    if (p->has_sh != 1 || p->ammo[WPN_SHAFT] == 0)
      return void(DropEvent(from.address, from.port, "shaft not owned or empty"));
    msg.ammo = static_cast<uint8_t>(std::min(255, p->ammo[WPN_SHAFT] + 1));
    SendToAll(msg);
  }
  p->weapon = WPN_SHAFT;
  p->has_sh = 1;
  if (p->remote && !IsServer()) p->ammo[WPN_SHAFT] = msg.ammo;
  FireShaft(*p, IsServer() ? 0 : 1);
  p->shafting = 1;
}

void OnCeaseFire(const CeaseFireMsg& msg, const Sender& from) {
  if (!FromShooter(msg, from) || PlayerById(msg.player) == nullptr) return;
  if (IsServer()) RelayToOthers(from.address, from.port, msg);
  ApplyCeaseFire(msg);
}

void OnBulletImpactEx(const BulletImpactExMsg& msg, const Sender&) { ApplyBulletImpactEx(msg); }

void OnBulletImpact(const BulletImpactMsg& msg, const Sender&) { ApplyBulletImpact(msg); }

}  // namespace

void RegisterShotHandlers() {
  RegisterMessageHandler(OnFire);
  RegisterMessageHandler(OnFireRail);
  RegisterMessageHandler(OnRailTrail);
  RegisterMessageHandler(OnShaftStreem);
  RegisterMessageHandler(OnSpawnRocket);
  RegisterMessageHandler(OnSpawnGrenade);
  RegisterMessageHandler(OnSpawnPlasma);
  RegisterMessageHandler(OnObjDestroy);
  RegisterMessageHandler(OnFlashOff);
  RegisterMessageHandler(OnGauntlet);
  RegisterMessageHandler(OnShaftStart);
  RegisterMessageHandler(OnCeaseFire);
  RegisterMessageHandler(OnBulletImpact);
  RegisterMessageHandler(OnBulletImpactEx);
}

}  // namespace vrl
