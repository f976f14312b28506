// Playback of the weapon records that only a demo holds: the shots a
// machine made itself (the rail, the shotgun, the machine gun), the
// gauntlet's spin and the empty-weapon click. Each does at the shooter
// what the fire rule does on the deciding machine (weapon_launch.h), but
// spends no ammunition, asks no server to fire and repeats neither the
// record nor the announcement; the place and angle are the record's.
#include "game/demo/demo_apply.h"
#include "game/protocol/sounds.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/world_services.h"
#include "game/world/weapons/weapon_launch.h"
#include "game/world/weapons/weapons.h"

namespace vrl {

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

void ApplyRecord(const FireShotgunRecord& rec) {
  Tplayer* p = PlayerById(rec.shooter);
  if (!p) return;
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

void ApplyRecord(const MuzzleFlashRecord& rec) {
  if (Tplayer* p = PlayerById(rec.player)) p->gauntletframe = rec.on;
}

void ApplyRecord(const NoAmmoRecord& rec) { PlaySoundAt(SND_NOAMMO, rec.x, rec.y); }

}  // namespace vrl
