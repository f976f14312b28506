/*
 * Plays recorded weapon events back into the world. PlayWeaponRecord picks the record type by its
 * kind byte, DecodeAndApply decodes the payload, and the chosen apply function looks up the player
 * by id, runs the shot's effects and, for shots that have an object, makes one and fills it from
 * the record. Effects come before the object, so they have still run when no object can be made. A
 * record whose player is not found changes nothing but still counts as applied.
 */
#include "game/world/weapon_apply.h"

#include "common/game_math.h"
#include "game/protocol/sounds.h"
#include "game/world/combat.h"
#include "game/world/effects.h"
#include "game/world/game_objects.h"
#include "game/world/launch_values.h"
#include "game/world/map_grid.h"
#include "game/world/players.h"
#include "game/world/weapon_launch.h"
#include "game/world/weapons.h"
#include "game/world/world_services.h"

namespace vrl {
namespace {

void ApplyFlyer(uint16_t shooter, Flyer kind, const FlyerStart& start) {
  Tplayer* p = PlayerById(shooter);
  if (!p) return;
  FlyerShotEffects(*p, kind);
  TMonoSprite* o = NewFlyer(*p, kind);
  if (!o) return;
  PlaceFlyer(*o, start);
  if (kind != Flyer::Plasma) o->halfsize = 0;
}

// Serves the BFG and plasma records too, so those types must be this one or convert to it.
FlyerStart StartOf(const FireRocketRecord& rec) { return {rec.object, rec.x, rec.y, rec.angle}; }

void ApplyGrenade(uint16_t shooter, const GrenadeStart& start) {
  Tplayer* p = PlayerById(shooter);
  if (!p) return;
  GrenadeShotEffects(*p);
  TMonoSprite* o = NewGrenade(*p);
  if (!o) return;
  PlaceGrenade(*o, start);
}

// Decodes the payload as R and applies it; false when R refuses it.
template <class R>
bool DecodeAndApply(const uint8_t* payload, size_t size, void (*apply)(const R&)) {
  // R is deduced from the apply function's signature. The record is used only after DecodeRecord
  // has accepted the payload, so a refused one touches neither players nor objects.
  R rec;
  if (!DecodeRecord(payload, size, rec)) return false;
  apply(rec);
  return true;
}

}  // namespace

void ApplyFireRocket(const FireRocketRecord& rec) { ApplyFlyer(rec.shooter, Flyer::Rocket, StartOf(rec)); }
void ApplyFireBfg(const FireBfgRecord& rec) { ApplyFlyer(rec.shooter, Flyer::Bfg, StartOf(rec)); }
void ApplyFirePlasma(const FirePlasmaRecord& rec) { ApplyFlyer(rec.shooter, Flyer::Plasma, StartOf(rec)); }
// The older record holds its position as integers; the casts are needed because brace
// initialisation refuses to narrow a non-constant integer to double.
void ApplyFirePlasmaOld(const FirePlasmaOldRecord& rec) {
  ApplyFlyer(rec.shooter, Flyer::Plasma,
             {rec.object, static_cast<double>(rec.x), static_cast<double>(rec.y), rec.angle});
}

void ApplyFireGrenade(const FireGrenadeRecord& rec) {
  ApplyGrenade(rec.shooter, {rec.object, rec.x, rec.y, rec.dx, rec.dy, rec.angle, rec.life});
}
void ApplyFireGrenadeOld(const FireGrenadeOldRecord& rec) {
  ApplyGrenade(rec.shooter, {rec.object, static_cast<double>(rec.x), static_cast<double>(rec.y), rec.dx, rec.dy,
                             rec.angle, rec.life});
}

void ApplyFireRail(const FireRailRecord& rec) {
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

void ApplyFireShaft(const FireShaftRecord& rec) {
  Tplayer* pp = PlayerById(rec.shooter);
  if (!pp) return;
  Tplayer& p = *pp;
  if (p.shaftsoundtimer == 0) {
    PlaySoundAtPlayer(SND_LG_START, p);
    p.shaftsoundtimer = 2;
    QuadSound(p);
  }
  ++p.shaftframe;
  if (p.shaftframe > 15) p.shaftframe = 0;
  // Each record adds 2 while the player step takes 1 off each frame. With one record a frame, the
  // first leaves the timer at 4, the next at 5, and the nineteenth brings it to 22, when the hum
  // plays and it falls back to 2. After the beam stops it runs down to 0, so the next beam opens
  // with the start sound.
  p.shaftsoundtimer = static_cast<uint8_t>(p.shaftsoundtimer + 2);
  if (p.shaftsoundtimer > 21) {
    PlaySoundAtPlayer(SND_LG_HUM, p);
    p.shaftsoundtimer = 2;
  }
  const PlayerHandle me = PlayerHandle::Of(&p);
  // The old beam is freed before NewShot asks for a slot, so a player shows one beam at a time and
  // a full pool still has room for its successor.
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

void ApplyFireShotgun(const FireShotgunRecord& rec) {
  Tplayer* p = PlayerById(rec.shooter);
  if (!p) return;
  SetRefire(*p, WPN_SHOTGUN);
  ShotgunShotEffects(*p);
  SpawnShotgunPuff(rec.x, rec.y);
  SpawnShotgunPuff(rec.x, rec.y);
}

void ApplyFireMachinegun(const FireMachinegunRecord& rec) {
  Tplayer* p = PlayerById(rec.shooter);
  if (!p) return;
  SetRefire(*p, WPN_MACHINEGUN);
  MachinegunShotEffects(*p);
  SpawnBulletPuff(rec.x, rec.y);
}

void ApplyShaftStart(const ShaftStartRecord& rec) {
  Tplayer* p = PlayerById(rec.player);
  if (!p) return;
  p->has_sh = 1;
  p->ammo[WPN_SHAFT] = rec.ammo;
  // Cleared before the call so that StartShaft meets a player not yet marked as holding a beam.
  p->shafting = 0;
  StartShaft(*p, 0);
}

void ApplyMuzzleFlash(const MuzzleFlashRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) p->gauntletframe = rec.on;
}

void ApplyNoAmmo(const NoAmmoRecord& rec) { PlaySoundAt(SND_NOAMMO, rec.x, rec.y); }

bool PlayWeaponRecord(uint8_t kind, const uint8_t* payload, size_t size) {
  switch (kind) {
    case DDEMO_FIREROCKET:
      return DecodeAndApply(payload, size, ApplyFireRocket);
    case DDEMO_FIREBFG:
      return DecodeAndApply(payload, size, ApplyFireBfg);
    case DDEMO_FIREPLASMA:
      return DecodeAndApply(payload, size, ApplyFirePlasma);
    case DDEMO_FIREPLASMAOLD:
      return DecodeAndApply(payload, size, ApplyFirePlasmaOld);
    case DDEMO_FIREGRENADEOLD:
      // A version 1 demo uses the old grenade record, version 3 or later the new one. Any other
      // pairing returns false without decoding, so version 2 plays neither.
      return MapInfo().DemoVersion == 1 && DecodeAndApply(payload, size, ApplyFireGrenadeOld);
    case DDEMO_FIREGRENADE:
      return MapInfo().DemoVersion >= 3 && DecodeAndApply(payload, size, ApplyFireGrenade);
    case DDEMO_FIRERAIL:
      return DecodeAndApply(payload, size, ApplyFireRail);
    case DDEMO_FIRESHAFT:
      return DecodeAndApply(payload, size, ApplyFireShaft);
    case DDEMO_FIRESHOTGUN:
      return DecodeAndApply(payload, size, ApplyFireShotgun);
    case DDEMO_FIREMACHINEGUN:
      return DecodeAndApply(payload, size, ApplyFireMachinegun);
    case DDEMO_SHAFTSTART:
      return DecodeAndApply(payload, size, ApplyShaftStart);
    case DDEMO_MUZZLEFLASH:
      return DecodeAndApply(payload, size, ApplyMuzzleFlash);
    case DDEMO_NOAMMO:
      return DecodeAndApply(payload, size, ApplyNoAmmo);
    default:
      return false;
  }
}

}  // namespace vrl
