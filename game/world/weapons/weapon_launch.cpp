/*
 * Holds the halves of a shot that firing and replaying have in common. The effects routines change
 * the player, the New routines fill a pool object with values that do not depend on its start, and
 * the caller places it afterwards. Effects run first, so the aim point is refreshed before a fire
 * rule computes the launch angle. StartShaft is the exception: it does sound, network message,
 * object and demo record in one pass.
 */
#include "game/world/weapons/weapon_launch.h"

#include "common/game_math.h"
#include "game/protocol/sounds.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/weapons/launch_values.h"

namespace vrl {
namespace {

bool Haste(const Tplayer& p) { return p.haste > 0; }

}  // namespace

void SetRefire(Tplayer& p, int weapon) {
  const RefireTimes t = WeaponRefire(weapon);
  // Overwrites whatever wait is left, so a mode with its own refire has to set it after this call.
  p.refire = Haste(p) ? t.haste : t.normal;
}

bool QuadSound(Tplayer& p) { return QuadSoundAt(p, p.x, p.y); }

bool QuadSoundAt(Tplayer& p, double x, double y) {
  // One timer serves all of a player's weapons, so a shot within the wait stays silent even after
  // a weapon change.
  if (p.quad == 0 || p.quadsoundtimer != 0) return false;
  PlaySoundAt(SND_DAMAGE3, x, y);
  p.quadsoundtimer = kQuadSoundWait;
  return true;
}

void SendPlayerSound(const Tplayer& p, uint8_t sound) {
  PlayerSoundMsg m;
  m.sound = sound;
  m.player = p.dxid;
  SendFromThisMachine(m);
}

void QuadSoundAnnounced(Tplayer& p) {
  if (QuadSound(p)) SendPlayerSound(p, 3);
}

// The slot may still carry an old object's id, so the caller has to set dxid itself.
TMonoSprite* NewShot(Tplayer& p, const char* kind) {
  TMonoSprite* o = NewLiveObject(kind);
  if (!o) return nullptr;
  o->layer = 1;
  o->owner = PlayerHandle::Of(&p);
  return o;
}

void FlyerShotEffects(Tplayer& p, Flyer kind) {
  const int weapon = kind == Flyer::Rocket ? WPN_ROCKET : kind == Flyer::Bfg ? WPN_BFG : WPN_PLASMA;
  const int sound = kind == Flyer::Rocket ? SND_ROCKET : kind == Flyer::Bfg ? SND_BFG_FIRE : SND_PLASMA;
  PlaySoundAtPlayer(sound, p);
  SetRefire(p, weapon);
  QuadSound(p);
  if (kind == Flyer::Rocket) ++p.rl_shots;
  else if (kind == Flyer::Bfg) ++p.bfg_shots;
  else ++p.pg_shots;
  CallUpdateAimPoint(p);
}

TMonoSprite* NewFlyer(Tplayer& p, Flyer kind) {
  TMonoSprite* o = NewShot(p, kind == Flyer::Plasma ? "plasma" : "rocket");
  if (!o) return nullptr;
  // Only plasma gains speed from haste. A BFG ball shares the "rocket" kind and is told apart by
  // kindflag 1 and subkind 2.
  if (kind == Flyer::Plasma) {
    o->speed = Haste(p) ? 9.0 : 7.0;
    o->halfsize = 0;
    o->param = 2;
  } else {
    o->speed = kind == Flyer::Bfg ? 7.0 : 6.0;
    o->halfsize = 3;
    o->kindflag = kind == Flyer::Bfg ? 1 : 0;
    o->subkind = kind == Flyer::Bfg ? 2 : 0;
    o->param = 0;
    o->fxtimer2 = 0;
  }
  o->counter = 750;
  o->age = 0;
  o->fxtimer = 0;
  return o;
}

void PlaceFlyer(TMonoSprite& o, const FlyerStart& start) {
  o.x = start.x;
  o.y = start.y;
  // Only one turn is added: -90 becomes 270, while angles of 360 or more stay as they are.
  o.fangle = NormalizedAngle(start.angle);
  o.dxid = start.id;
  o.remotecopy = 1;
}

void PlaceGrenade(TMonoSprite& o, const GrenadeStart& start) {
  o.dxid = start.id;
  o.x = start.x;
  o.y = start.y;
  o.dx = start.dx;
  o.dy = start.dy;
  o.fangle = NormalizedAngle(start.angle);
  // The fire rule keeps GrenadeLaunchVelocity's spin in this field and records it as the life
  // byte: 2 for dir 1 or 3, otherwise 1.
  o.param2 = start.life;
}

void GrenadeShotEffects(Tplayer& p) {
  PlaySoundAtPlayer(SND_GRENADE, p);
  SetRefire(p, WPN_GRENADE);
  QuadSound(p);
  // Must follow SetRefire, which would overwrite the 10. Each shot made here leaves 13 grenades,
  // whatever was spent before.
  if (MatchFlow().FunModes.starbloom) {
    p.refire = 10;
    p.ammo[WPN_GRENADE] = 13;
  }
  ++p.gl_shots;
  CallUpdateAimPoint(p);
}

TMonoSprite* NewGrenade(Tplayer& p) {
  TMonoSprite* o = NewShot(p, "grenade");
  if (!o) return nullptr;
  o->halfsize = 4;
  o->param = 255;
  o->gravity = 2.5;
  o->age = 0;
  o->kindflag = 0;
  o->fxtimer2 = 0;
  o->param3 = 0;
  // Has to come after fxtimer2 is zeroed above, or the random value would be lost.
  if (MatchFlow().FunModes.lolgrenade) o->fxtimer2 = static_cast<uint8_t>(8 + Random(21));
  return o;
}

void RailShotEffects(Tplayer& p) {
  QuadSoundAnnounced(p);
  // Replaces the refire FireRail set before calling. A replayed rail shot changes refire only in
  // this mode.
  if (MatchFlow().FunModes.alienblaster) {
    p.refire = 2;
    p.ammo[WPN_RAILGUN] = 13;
  }
  CallUpdateAimPoint(p);
  PlaySoundAtPlayer(SND_RAIL, p);
  ++p.rg_shots;
}

TMonoSprite* NewRail(Tplayer& p) {
  TMonoSprite* o = NewShot(p, "rail");
  if (!o) return nullptr;
  o->speed = 1.0;
  o->halfsize = 17;
  o->age = 0;
  // A reused slot could still hold flags from an earlier shot.
  for (auto& f : o->hitflags) f = 0;
  return o;
}

void ShotgunShotEffects(Tplayer& p) {
  ++p.sg_shots;
  // The aim point is updated before SpawnShotgunSmoke reads the aim for a player who is not
  // remote.
  CallUpdateAimPoint(p);
  PlaySoundAtPlayer(SND_SHOTGUN, p);
  QuadSoundAnnounced(p);
  SpawnShotgunSmoke(p);
}

void MachinegunShotEffects(Tplayer& p) {
  PlaySoundAtPlayer(SND_MACHINE, p);
  // An end time, not a countdown, so each shot pushes it on: 1000 gives 1200, then 1100 gives
  // 1300.
  p.mgfiringuntil = CurrentFrameTime() + 200;
  QuadSoundAnnounced(p);
  ++p.mg_shots;
  CallUpdateAimPoint(p);
}

void StartShaft(Tplayer& p, uint8_t remote) {
  // A client sets shafting below without making an object. A call with remote set passes this
  // test, so the beam can still be created later.
  if (p.shafting == 1 && remote == 0) return;
  // The beam already there is found by the pool's kind table, a byte per
  // slot: a busy pool's other objects are not read.
  const PlayerHandle me = PlayerHandle::Of(&p);
  const ObjKind* kinds = PoolKinds();
  for (int i = 0; i < kMaxObjects; ++i) {
    if (kinds[i] != ObjKind::Shaft2) continue;
    const TMonoSprite* o = GameObject(i);
    if (o->dead == kObjLive && !me.IsNone() && o->owner == me) return;
  }
  // Done before the network branch, so a client hears its own beam start without waiting for the
  // host.
  if (p.shaftsoundtimer == 0) {
    PlaySoundAtPlayer(SND_LG_START, p);
    p.shaftsoundtimer = 2;
    QuadSound(p);
  }
  // FireShaft has already spent one unit, so this is the count before the shot: 49 gives 50. At
  // 255 it stays 255 instead of wrapping to 0.
  const auto ammo_plus_one = static_cast<uint8_t>(p.ammo[WPN_SHAFT] < 255 ? p.ammo[WPN_SHAFT] + 1 : 255);
  if (remote == 0 && NetworkRole() != NetRole::kLocal) {
    CallUpdateAimPoint(p);
    p.shafting = 1;
    ShaftStartMsg m;
    m.ammo = ammo_plus_one;
    m.player = p.dxid;
    if (NetworkRole() == NetRole::kClient) {
      SendToHost(m);
      return;
    }
    SendToAll(m);
  }
  CallUpdateAimPoint(p);
  TMonoSprite* o = NewShot(p, "shaft2");
  // In a local game shafting is still 0 here, so after a full pool the next attempt is not
  // blocked.
  if (!o) return;
  p.shafting = 1;
  o->kindflag = 0;
  o->subkind = 0;
  o->fxtimer = 1;
  o->age = 0;
  o->dxid = 0;
  o->param = ammo_plus_one;
  o->remotecopy = remote;
  o->x = o->endx = p.x;
  o->y = o->endy = p.y + LaunchOffset(p);
  if (remote == 0) o->fangle = NormalizedAngle(LaunchAngle(p, false, true));
  ShaftStartRecord rec;
  // Written without the added one, because replay stores it as the player's ammunition and calls
  // StartShaft, which adds it again.
  rec.ammo = p.ammo[WPN_SHAFT];
  rec.player = p.dxid;
  WriteDemoRecord(rec);
}

void SpawnShotgunSmoke(const Tplayer& p) {
  if (!Vars().r_fx_shotgun) return;
  const int o = LaunchOffset(p);
  // A remote player's fangle counts 256 steps to a turn, a quarter turn behind: 64 gives 90 + 90 =
  // 180 degrees. The smoke starts 20 units from the launch point, opposite to that direction.
  const int64_t a = p.remote ? Round(p.fangle * 360.0 / 256.0 + 90.0) : Round(AimDegrees(p, false));
  const int deg = NormalizeDegree(a);
  WorldToFrame().FxRisingSmoke(p.x - CosDeg(deg) * 20, p.y + o - SinDeg(deg) * 20);
}

}  // namespace vrl
