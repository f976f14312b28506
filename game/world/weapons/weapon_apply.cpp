/*
 * Turns decoded shot records into sounds, player state and pool objects. A projectile record goes
 * through one path: look up the shooter, run the shooter's effects, make the object, then
 * overwrite its start with the recorded values. Effects come before the object, so a full pool
 * loses only the object while sound, refire and shot counter still change. Beams, puffs and flags
 * are handled in their own overloads.
 */
#include "game/world/weapons/weapon_apply.h"

#include "common/game_math.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/world_services.h"
#include "game/world/weapons/launch_values.h"
#include "game/world/weapons/weapon_launch.h"
#include "game/world/weapons/weapons.h"

namespace vrl {
namespace {

void ApplyFlyer(uint16_t shooter, Flyer kind, const FlyerStart& start) {
  Tplayer* p = PlayerById(shooter);
  if (!p) return;
  FlyerShotEffects(*p, kind);
  TMonoSprite* o = NewFlyer(*p, kind);
  if (!o) return;
  PlaceFlyer(*o, start);
  // NewFlyer gave rockets and BFG balls halfsize 3, so this must follow it; plasma already has 0.
  if (kind != Flyer::Plasma) o->halfsize = 0;
}

// The BFG and plasma records are passed here too, so both must stay convertible to
// FireRocketRecord.
FlyerStart StartOf(const FireRocketRecord& rec) { return {rec.object, rec.x, rec.y, rec.angle}; }

void ApplyGrenade(uint16_t shooter, const GrenadeStart& start) {
  Tplayer* p = PlayerById(shooter);
  if (!p) return;
  GrenadeShotEffects(*p);
  TMonoSprite* o = NewGrenade(*p);
  if (!o) return;
  PlaceGrenade(*o, start);
}

}  // namespace

void ApplyRecord(const FireRocketRecord& rec) { ApplyFlyer(rec.shooter, Flyer::Rocket, StartOf(rec)); }
void ApplyRecord(const FireBfgRecord& rec) { ApplyFlyer(rec.shooter, Flyer::Bfg, StartOf(rec)); }
void ApplyRecord(const FirePlasmaRecord& rec) { ApplyFlyer(rec.shooter, Flyer::Plasma, StartOf(rec)); }
void ApplyRecord(const FirePlasmaOldRecord& rec) {
  // The casts are needed because braces reject an implicit integer to double conversion.
  ApplyFlyer(rec.shooter, Flyer::Plasma,
             {rec.object, static_cast<double>(rec.x), static_cast<double>(rec.y), rec.angle});
}

bool ApplyRecord(const FireGrenadeRecord& rec) {
  // Tested before anything changes. True only means the layout fits the demo: an unknown shooter
  // or a full pool still returns true.
  if (MapInfo().DemoVersion < 3) return false;
  ApplyGrenade(rec.shooter, {rec.object, rec.x, rec.y, rec.dx, rec.dy, rec.angle, rec.life});
  return true;
}
bool ApplyRecord(const FireGrenadeOldRecord& rec) {
  if (MapInfo().DemoVersion != 1) return false;
  ApplyGrenade(rec.shooter, {rec.object, static_cast<double>(rec.x), static_cast<double>(rec.y), rec.dx, rec.dy,
                             rec.angle, rec.life});
  return true;
}

void ApplyRecord(const FireRailRecord& rec) {
  Tplayer* p = PlayerById(rec.shooter);
  if (!p) return;
  RailShotEffects(*p);
  TMonoSprite* o = NewRail(*p);
  if (!o) return;
  o->dxid = 0;
  o->x = rec.start_x;
  o->y = rec.start_y;
  o->endx = rec.end_x;
  o->endy = rec.end_y;
  o->kindflag = rec.colour;
  o->fangle = NormalizedAngle(rec.angle);
}

void ApplyRecord(const FireShaftRecord& rec) {
  Tplayer* pp = PlayerById(rec.shooter);
  if (!pp) return;
  Tplayer& p = *pp;
  // The timer paces the sounds. From 0 the first record plays the start sound and leaves 2 + 2 =
  // 4; if nothing else changes it, the tenth record reaches 22, plays the hum and drops back to 2.
  if (p.shaftsoundtimer == 0) {
    PlaySoundAtPlayer(SND_LG_START, p);
    p.shaftsoundtimer = 2;
    QuadSound(p);
  }
  ++p.shaftframe;
  if (p.shaftframe > 15) p.shaftframe = 0;
  p.shaftsoundtimer = static_cast<uint8_t>(p.shaftsoundtimer + 2);
  if (p.shaftsoundtimer > 21) {
    PlaySoundAtPlayer(SND_LG_HUM, p);
    p.shaftsoundtimer = 2;
  }
  const PlayerHandle me = PlayerHandle::Of(&p);
  // The old beam is freed before NewShot, so its slot can serve the new one. The name must match
  // exactly, which leaves StartShaft's "shaft2" objects alone.
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite* o = GameObject(i);
    if (o->dead == kObjLive && o->objname == "shaft" && !me.IsNone() && o->owner == me) o->dead = kObjFree;
  }
  ++p.sh_shots;
  TMonoSprite* o = NewShot(p, "shaft");
  if (!o) return;
  o->fxtimer = 1;
  o->subkind = 0;
  o->age = 0;
  const int off = LaunchOffset(p);
  o->x = o->endx = static_cast<double>(Trunc(p.x));
  o->y = o->endy = static_cast<double>(Trunc(p.y + off));
  o->dxid = rec.object;
  o->kindflag = rec.length;
  o->fangle = NormalizedAngle(rec.angle);
}

void ApplyRecord(const FireShotgunRecord& rec) {
  Tplayer* p = PlayerById(rec.shooter);
  if (!p) return;
  // ShotgunShotEffects does not set the refire, unlike the flyer and grenade effects, so it is set
  // here.
  SetRefire(*p, WPN_SHOTGUN);
  ShotgunShotEffects(*p);
  SpawnShotgunPuff(rec.x, rec.y);
  SpawnShotgunPuff(rec.x, rec.y);
}

void ApplyRecord(const FireMachinegunRecord& rec) {
  Tplayer* p = PlayerById(rec.shooter);
  if (!p) return;
  SetRefire(*p, WPN_MACHINEGUN);
  MachinegunShotEffects(*p);
  SpawnBulletPuff(rec.x, rec.y);
}

void ApplyRecord(const ShaftStartRecord& rec) {
  Tplayer* p = PlayerById(rec.player);
  if (!p) return;
  p->has_sh = 1;
  p->ammo[WPN_SHAFT] = rec.ammo;
  // StartShaft with remote 0 returns at once while shafting is 1, so it is cleared first. The
  // ammunition must also be in place, since StartShaft derives the beam's param from it: 40 gives
  // 41.
  p->shafting = 0;
  StartShaft(*p, 0);
}

void ApplyRecord(const MuzzleFlashRecord& rec) {
  // A nonzero frame also keeps FireGauntlet from writing another start record, which it does only
  // at frame 0.
  if (Tplayer* p = PlayerById(rec.player)) p->gauntletframe = rec.on;
}

void ApplyRecord(const NoAmmoRecord& rec) { PlaySoundAt(SND_NOAMMO, rec.x, rec.y); }

}  // namespace vrl
