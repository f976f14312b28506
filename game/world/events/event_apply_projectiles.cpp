// The projectiles a server launches, as a client copies them from its
// messages and a playback makes them from a demo's records: rockets, BFG
// balls, plasma balls and grenades.
#include "game/protocol/record_twins.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/weapons/weapon_launch.h"
#include "game/world/weapons/weapons.h"

namespace vrl {

namespace projectile_copies {

// The copy of this id that the owner already has (a resent announcement).
bool CopyExists(const char* kind, const Tplayer& owner, uint16_t id) {
  const PlayerHandle who = PlayerHandle::Of(&owner);
  for (int i = 0; i < kMaxObjects; ++i) {
    const TMonoSprite* o = GameObject(i);
    if (o->dead == kObjLive && o->objname == kind && o->owner == who && o->dxid == id) return true;
  }
  return false;
}

int FireSound(Flyer kind) {
  return kind == Flyer::Rocket ? SND_ROCKET : kind == Flyer::Bfg ? SND_BFG_FIRE : SND_PLASMA;
}

// A rocket, BFG ball or plasma ball of the owner's at the start; the copy
// made, or null (no such owner, a copy there already, a full pool).
TMonoSprite* FlyerCopy(Flyer kind, uint16_t owner_id, const FlyerStart& start, EventFrom from) {
  Tplayer* owner = PlayerById(owner_id);
  if (owner == nullptr) return nullptr;
  const bool playback = from == EventFrom::kDemo;
  if (!playback && CopyExists(kind == Flyer::Plasma ? "plasma" : "rocket", *owner, start.id)) return nullptr;
  if (playback) FlyerShotEffects(*owner, kind);
  TMonoSprite* o = NewFlyer(*owner, kind);
  if (o == nullptr) return nullptr;
  PlaceFlyer(*o, start);
  if (playback) {
    if (kind != Flyer::Plasma) o->halfsize = 0;
    return o;
  }
  if (kind == Flyer::Plasma) o->halfsize = 4;
  PlaySoundAt(FireSound(kind), o->x, o->y);
  QuadSoundAt(*owner, o->x, o->y);
  return o;
}

}  // namespace projectile_copies

void ApplyProjectileCopy(const SpawnRocketMsg& msg, double angle, EventFrom from) {
  const bool bfg = msg.bfg == 1;
  const TMonoSprite* o = projectile_copies::FlyerCopy(bfg ? Flyer::Bfg : Flyer::Rocket, msg.owner,
                                                      {msg.object, msg.x, msg.y, angle}, from);
  if (o == nullptr) return;
  const FireRocketRecord rec = RecordOf(msg, o->fangle);
  if (bfg) WriteDemoRecord(FireBfgRecord{rec});
  else WriteDemoRecord(rec);
}

void ApplyProjectileCopy(const SpawnPlasmaMsg& msg, double angle, EventFrom from) {
  const TMonoSprite* o =
      projectile_copies::FlyerCopy(Flyer::Plasma, msg.owner, {msg.object, msg.x, msg.y, angle}, from);
  if (o != nullptr) WriteDemoRecord(RecordOf(msg, o->fangle));
}

void ApplyProjectileCopy(const SpawnGrenadeMsg& msg, double angle, EventFrom from) {
  Tplayer* owner = PlayerById(msg.owner);
  if (owner == nullptr) return;
  const bool playback = from == EventFrom::kDemo;
  if (!playback && projectile_copies::CopyExists("grenade", *owner, msg.object)) return;
  if (playback) GrenadeShotEffects(*owner);
  TMonoSprite* o = NewGrenade(*owner);
  if (o == nullptr) return;
  PlaceGrenade(*o, {msg.object, msg.x, msg.y, msg.dx, msg.dy, angle, msg.life});
  if (playback) return;
  o->remotecopy = 1;
  WriteDemoRecord(RecordOf(msg, o->fangle));
  PlaySoundAtPlayer(SND_GRENADE, *owner);
  QuadSound(*owner);
}

}  // namespace vrl
