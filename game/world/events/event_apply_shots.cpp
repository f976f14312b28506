// The shots a server announces, as a client copies them and a playback
// reads them from the demo: rail trails, the ends of objects and bullet
// impacts.
#include "common/game_math.h"
#include "game/protocol/record_twins.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/weapons/damage.h"
#include "game/world/weapons/weapon_launch.h"
#include "game/world/weapons/weapons.h"

namespace vrl {

namespace {

// How long a machine gun's barrel spins after a shot, in milliseconds.
constexpr uint32_t kMachineGunSpin = 200;

// The first object with the id that the event can end: a live one, and in
// playback also one already dying.
TMonoSprite* EndingObject(uint16_t id, bool playback) {
  for (int i = 0; i < kMaxObjects; ++i)
    if (TMonoSprite* o = GameObject(i); o->dxid == id && (o->dead == kObjLive || (playback && o->dead == kObjDying)))
      return o;
  return nullptr;
}

}  // namespace

void ApplyRailTrail(const RailTrailMsg& msg) {
  TMonoSprite* o = NewLiveObject("rail");
  if (o == nullptr) return;
  o->dead = kObjDying;
  o->remotecopy = 0;
  o->layer = 1;
  o->age = 0;
  o->dxid = 0;
  o->x = msg.start_x;
  o->y = msg.start_y;
  o->endx = msg.end_x;
  o->endy = msg.end_y;
  o->kindflag = msg.colour;
  AddRailMark(msg.colour, msg.end_x, msg.end_y);
  PlaySoundAt(SND_RAIL, msg.shooter_x, msg.shooter_y);
  WriteDemoRecord(RecordOf(msg));
}

void ApplyObjectEnd(const ObjDestroyMsg& msg, EventFrom from) {
  if (msg.object == 0) return;
  const bool playback = from == EventFrom::kDemo;
  TMonoSprite* o = EndingObject(msg.object, playback);
  if (o == nullptr) return;
  const bool rocket = o->objname == "rocket", grenade = o->objname == "grenade";
  if (rocket || grenade) {
    // In play the explosion's own first step pushes the corpses; a playback
    // stands that step's rules still, so the end does it here.
    if (playback) SplashCorpses(*o, 60, 100);
    o->x = msg.x;
    o->y = msg.y;
    o->dead = kObjDying;
    o->subkind = grenade ? 1 : 0;
    o->age = 0;
    o->layer = 2;
    o->fangle = Random(256);
    // An exploding grenade is drawn and timed as a rocket's explosion.
    if (grenade) o->objname = "rocket";
    return;
  }
  const bool plasma = o->objname == "plasma";
  if (plasma || o->objname == "weapon")
    WriteDemoRecord(ObjDestroyRecord{.object = o->dxid, .x = RoundWord(o->x), .y = RoundWord(o->y)});
  if (plasma) {
    o->dead = kObjFree;
    WorldToFrame().FxRings(o->x, o->y);
    return;
  }
  // A client's lying item waits for its own life counter; a playback's
  // objects keep none, so the record ends them at its place.
  if (!playback) return;
  o->x = msg.x;
  o->y = msg.y;
  o->dead = kObjDying;
  o->subkind = 0;
  o->age = 0;
}

void ApplyBulletImpactEx(const BulletImpactExMsg& msg) {
  WriteDemoRecord(RecordOf(msg));
  Tplayer* shooter = PlayerById(msg.shooter);
  if (msg.weapon == WPN_MACHINEGUN) {
    SpawnBulletPuff(msg.x, msg.y);
    if (shooter == nullptr) return;
    PlaySoundAtPlayer(SND_MACHINE, *shooter);
    shooter->mgfiringuntil = WorldToFrame().FrameTime() + kMachineGunSpin;
  } else if (msg.weapon == WPN_SHOTGUN) {
    SpawnShotgunPuff(msg.x, msg.y);
    if (shooter == nullptr) return;
    SpawnShotgunSmoke(*shooter);
    PlaySoundAtPlayer(SND_SHOTGUN, *shooter);
  }
}

void ApplyBulletImpact(const BulletImpactMsg& msg) {
  WriteDemoRecord(RecordOf(msg));
  if (msg.weapon == WPN_MACHINEGUN) {
    SpawnBulletPuff(msg.x, msg.y);
    PlaySoundAt(SND_MACHINE, msg.shooter_x, msg.shooter_y);
  } else if (msg.weapon == WPN_SHOTGUN) {
    SpawnShotgunPuff(msg.x, msg.y);
    PlaySoundAt(SND_SHOTGUN, msg.shooter_x, msg.shooter_y);
  }
}

}  // namespace vrl
