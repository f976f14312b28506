// The per-frame rules of the objects that weapons launch: rockets and BFG
// balls, plasma balls, grenades, explosions, rail shots, shaft beams and the
// one-frame traces.
#include <cmath>

#include "common/game_math.h"
#include "game/protocol/sounds.h"
#include "game/world/map/screen_view.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/objects/object_kinds.h"
#include "game/world/objects/object_pictures.h"
#include "game/world/objects/shot_collision.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/weapons/damage.h"
#include "game/world/weapons/hitscan.h"
#include "game/world/weapons/launch_values.h"
#include "game/world/weapons/weapons.h"

namespace vrl {
namespace {

bool Playing() { return Match().DemoPlaying != 0; }

void SendObjDestroy(const TMonoSprite& o) {
  if (NetworkRole() != NetRole::kServer) return;
  ObjDestroyMsg m;
  m.object = o.dxid;
  m.x = RoundWord(o.x);
  m.y = RoundWord(o.y);
  SendToAll(m, SendAs::kPlain);
}

// Start of an explosion: the object turns into a dying "rocket".
void Explode(TMonoSprite& o) {
  o.dead = kObjDying;
  o.subkind = o.kindflag == 1 ? 2 : 0;
  o.age = 0;
  o.layer = 2;
  o.fangle = Random(256);
}

// The ordered impact tests of an authoritative projectile: wall, player,
// door trigger (each only while the earlier ones failed).
bool AuthoritativeImpact(const TMonoSprite& o, bool box) {
  if (box ? ObjectBoxInWall(o) : ObjectInWall(o)) return true;
  if (ShotHitsPlayer(o)) return true;
  return ShootDoorTriggerAt(Round32(o.x), Round32(o.y));
}

// The cosine and sine of a shot's flight direction. ShotDirection gives a
// normalised degree already: the tables are read at it as it is.
struct Heading {
  double cos, sin;
};
[[gnu::always_inline]] inline Heading HeadingOf(double fangle) {
  const int a = ShotDirection(fangle);
  const auto& t = combat_detail::Tables();
  return {t.cos[a], t.sin[a]};
}

// One step along the heading, held inside the top-left corner.
void Fly(TMonoSprite& o, const Heading& h) {
  o.x += h.cos * o.speed;
  o.y += h.sin * o.speed;
  if (!(o.x >= 24)) o.x = 24;  // also catches a non-finite position
  if (!(o.y >= 12)) o.y = 12;
}

void Glow(double x, double y, int scale, uint32_t colour, uint32_t effect) {
  WorldDrawCall c;
  c.op = DrawOp::DrawRotatedColored;
  c.image = kImgGlow;
  c.x = x;
  c.y = y;
  c.scale = scale;
  c.colour = colour;
  c.effect = effect;
  c.antialias = true;
  DrawWorld(c);
}

void DrawRailTrailOf(TMonoSprite& o) { WorldToFrame().DrawRailTrail(o); }

}  // namespace

void RocketThink(TMonoSprite& o) {
  if (o.counter > 0) --o.counter;
  else o.dead = kObjFree;
  const bool copy = o.remotecopy == 1;
  if (copy && ObjectBoxInWall(o)) {
    Explode(o);
    return;
  }
  if (!copy && AuthoritativeImpact(o, true)) {
    Explode(o);
    SendObjDestroy(o);
    return;
  }
  if (MatchFlow().FunModes.drunkrocket && Random(15) == 1) o.fangle = Random(360);
  const Heading heading = HeadingOf(o.fangle);
  const double gx = o.x - o.speed / 2 * heading.cos, gy = o.y - o.speed / 2 * heading.sin;
  Fly(o, heading);
  ShootButtonAt(Trunc32(o.x), Trunc32(o.y));
  if (o.fxtimer < 2) {
    ++o.fxtimer;
    return;
  }
  const auto& v = Vars();
  if (o.kindflag == 1) {
    if (PointInView(Round32(gx), Round32(gy), 24) && v.r_fx_rlbfg)
      Glow(Round(gx), Round(gy), 384, Argb(170, 85, 255, 85), 3);
    WorldDrawCall c;
    c.op = DrawOp::DrawRotatedColored;
    c.image = kImg16x16;
    c.x = Trunc(o.x);
    c.y = Trunc(o.y);
    c.angle = Trunc32(o.fangle * 256 / 360);
    c.colour = Argb(170, 255, 255, 85);
    c.pattern = 8;
    c.effect = 0x103;
    DrawWorld(c);
    return;
  }
  if (v.r_fx_rlbfg && PointInView(Round32(gx), Round32(gy), 24))
    Glow(Round(gx), Round(gy), 384, Argb(255, 255, 208, 96), 3);
  if (v.r_fx_smoke == 1) {
    SpawnSmoke(Round32(gx), Round32(gy));
  } else if (v.r_fx_smoke == 2) {
    if (o.fxtimer2 == 0) {
      SpawnSmoke(Round32(gx), Round32(gy));
      o.fxtimer2 = 1;
    } else {
      --o.fxtimer2;
    }
  }
  if (PointInView(Trunc32(o.x), Trunc32(o.y), 24)) {
    DrawObjectRotated(o, kImg16x16, 5);
  }
}

namespace {

// The draws of a blast near the view: the glow (when glows are on) within
// the wide margin of its rounded place, the picture within the narrow one
// of its truncated place.
[[gnu::noinline]] void DrawExplosion(const TMonoSprite& o) {
  const auto& v = Vars();
  if (v.r_fx_explo) {
    if (o.kindflag == 0) Glow(Round(o.x), Round(o.y), 512 - 16 * o.age, Argb(255 - 4u * o.age, 255, 208, 96), 0x103);
    else Glow(Round(o.x), Round(o.y), 512 - 16 * o.age, Argb(34, 85, 255, 85), 3);
  }
  if (PointInView(Trunc32(o.x), Trunc32(o.y), 24)) {
    WorldDrawCall c;
    c.op = o.kindflag == 0 ? DrawOp::DrawRotated : DrawOp::DrawRotatedColored;
    c.image = kImgExplosion;
    c.x = Trunc(o.x);
    c.y = Trunc(o.y);
    c.angle = Round32(o.fangle);
    c.pattern = o.age / 4;
    c.effect = v.r_transparentexplosions ? 3 : 2;
    c.colour = Argb(255, 85, 255, 85);
    c.antialias = true;
    DrawWorld(c);
  }
}

// The blast's first frame: its record, scorch mark, sound and splash.
[[gnu::noinline]] void StartExplosion(TMonoSprite& o) {
  ObjDestroyRecord rec;
  rec.object = o.dxid;
  rec.x = RoundWord(o.x);
  rec.y = RoundWord(o.y);
  WriteDemoRecord(rec);
  AddExplosionMark(static_cast<float>(o.x), static_cast<float>(o.y));
  PlaySoundAt(SND_EXPL, o.x, o.y);
  if (!Playing()) SplashDamage(o, 100, 60, o.y, o.x);
}

}  // namespace

// A dying rocket's frame. Most blasts are off screen, and their step is
// kept to the age and one view test: the truncated place lies within a
// pixel of the rounded one, so a blast whose rounded place is beyond the
// glow's wide margin is beyond the picture's narrow one too.
void ExplosionThink(TMonoSprite& o) {
  if (o.age >= 32) {
    // Star bloom may start the blast over once its last frame has passed.
    if (!(o.age == 32 && MatchFlow().FunModes.starbloom && Random(4) != 0)) {
      o.dead = kObjFree;
      return;
    }
    o.age = 0;
  }
  if (PointInView(Round32(o.x), Round32(o.y), 64)) DrawExplosion(o);
  if (o.age == 0) StartExplosion(o);
  ++o.age;
}

void PlasmaThink(TMonoSprite& o) {
  const bool copy = o.remotecopy == 1;
  if (!(copy && ObjectInWall(o))) {
    Fly(o, HeadingOf(o.fangle));
    ShootButtonAt(Round32(o.x), Round32(o.y));
  }
  auto rings = [&o] { WorldToFrame().FxRings(o.x, o.y); };
  if (o.counter > 0) {
    --o.counter;
  } else {
    o.dead = kObjFree;
    rings();
    PlasmaSelfSplash(o);
  }
  if (copy) {
    if (ObjectInWall(o) || ShotHitDamage(o)) {
      o.dead = kObjFree;
      rings();
    }
  } else if (ObjectInWall(o) || ShotHitDamage(o) || ShootDoorTriggerAt(Round32(o.x), Round32(o.y))) {
    SendObjDestroy(o);
    rings();
    PlasmaSelfSplash(o);
    o.dead = kObjFree;
    return;
  }
  if (o.fxtimer < 2) {
    ++o.fxtimer;
    return;
  }
  if (Vars().r_fx_plasma) {
    Glow(Round(o.x), Round(o.y), 96, Argb(255, 0, 255, 255), 3);
  } else if (PointInView(Round32(o.x), Round32(o.y), 24)) {
    WorldDrawCall c;
    c.op = DrawOp::Draw;
    c.image = kImg16x16;
    c.x = Trunc(o.x) - 8;
    c.y = Trunc(o.y) - 8;
    c.pattern = 7;
    c.effect = 2;
    DrawWorld(c);
  }
}

bool GrenadeThink(TMonoSprite& o) {
  if (o.param > 0) --o.param;
  else o.dead = kObjFree;
  ++o.age;
  // The place rounded serves the button, the smoke and the door trigger.
  // It is rounded again after a call that could move this object: a pressed
  // button, and a puff of smoke (which may take this very slot when its
  // life has just ended, the slot then being free).
  int rx = Round32(o.x), ry = Round32(o.y);
  if (!MissesEveryButton(rx, ry)) {
    ShootButtonIfDecided(rx, ry);
    rx = Round32(o.x);
    ry = Round32(o.y);
  }
  if (o.age >= 102) o.age = 102;
  if (o.age >= 6 && o.age <= 99 && Vars().r_fx_smoke >= 1) {
    if (o.fxtimer == 0) {
      const bool slot_free = o.dead == kObjFree;
      SpawnSmoke(rx, ry);
      if (slot_free) {
        rx = Round32(o.x);
        ry = Round32(o.y);
      }
      o.fxtimer = 1;
    } else {
      --o.fxtimer;
    }
  }
  if (NetworkRole() == NetRole::kClient) {
    if (o.age < 100) {
      if (Playing()) o.age = 100;
      else GrenadePhysics(o);
    }
  } else if (!Playing() && (o.age > 100 || ShotHitsPlayer(o) || ShootDoorTriggerAt(rx, ry))) {
    o.age = 0;
    o.dead = kObjDying;
    o.subkind = 1;
    o.objname = "rocket";
    o.fangle = Random(256);
    o.layer = 2;
    SendObjDestroy(o);
    return true;
  } else {
    GrenadePhysics(o);
  }
  if (o.age >= 6 && PointInView(Trunc32(o.x), Trunc32(o.y), 32)) {
    if (MatchFlow().FunModes.lolgrenade) DrawObjectRotated(o, kImgItem, o.fxtimer2);
    else DrawObjectRotated(o, kImg16x16, Vars().r_altgrenades ? 15 : 6);
  }
  return false;
}

void RailThink(TMonoSprite& o) {
  if (Playing()) {
    DrawRailTrailOf(o);
    o.dead = kObjDying;
    AddRailMark(o.kindflag, static_cast<float>(o.endx), static_cast<float>(o.endy));
  } else {
    o.traced = 1;
    HitscanThink(o);
    const Tplayer* owner = o.owner.Get();
    {
      FireRailRecord rec;
      rec.object = o.dxid;
      rec.start_x = RoundWord(o.x);
      rec.start_y = RoundWord(o.y);
      rec.shooter = owner ? owner->dxid : 0;
      rec.end_x = static_cast<float>(Round(o.endx));
      rec.end_y = static_cast<float>(Round(o.endy));
      rec.angle = static_cast<float>(o.fangle);
      rec.colour = o.kindflag;
      WriteDemoRecord(rec);
    }
    AddRailMark(o.kindflag, static_cast<float>(o.endx), static_cast<float>(o.endy));
    DrawRailTrailOf(o);
    o.dead = kObjDying;
    if (NetworkRole() == NetRole::kServer) {
      RailTrailMsg m;
      m.colour = o.kindflag;
      m.start_x = RoundWord(o.x);
      m.shooter_x = RoundWord(owner ? owner->x : o.x);
      m.shooter_y = RoundWord(owner ? owner->y : o.y);
      m.start_y = RoundWord(o.y);
      m.end_x = RoundWord(o.endx);
      m.end_y = RoundWord(o.endy);
      SendToAll(m);
    }
  }
  bool hit = false;
  for (uint8_t f : o.hitflags) hit = hit || f == 1;
  if (!hit)
    if (Tplayer* owner = o.owner.Get()) owner->railstreak = 0;
}

void RailTrailFadeThink(TMonoSprite& o) {
  DrawRailTrailOf(o);
  if (o.age >= Vars().railtrailtime) o.dead = kObjFree;
  else ++o.age;
}

void Shaft2Think(TMonoSprite& o) {
  Tplayer* owner = o.owner.Get();
  if (!owner) {  // the shooter left: the beam goes with him
    o.dead = kObjFree;
    return;
  }
  owner->shaftframe = static_cast<uint8_t>(owner->shaftframe + 1);
  if (owner->shaftframe >= 16) owner->shaftframe = 0;
  ++owner->sh_shots;
  const int off = LaunchOffset(*owner);
  o.x = owner->x;
  o.endx = o.x;
  o.fxtimer = 1;
  o.y = owner->y + off;
  o.endy = o.y;
  if (owner->remote) {
    o.x = owner->drawx;
    o.y = owner->drawy + off;
  }
  o.layer = 1;
  o.kindflag = 80;
  o.subkind = 0;
  if (owner->dir == 1 || owner->dir == 3) o.fangle = (owner->fangle - 1) * 360 / 254;
  else o.fangle = owner->fangle * 360 / 254;
  owner->shaftsoundtimer = static_cast<uint8_t>(owner->shaftsoundtimer + 2);
  if (owner->shaftsoundtimer >= 22) {
    PlaySoundAtPlayer(SND_LG_HUM, *owner);
    owner->shaftsoundtimer = 2;
  }
  if (o.param > 0) --o.param;
  if (o.param == 0) {
    o.dead = kObjFree;
    owner->shafting = 0;
  }
  if (owner->dead != 0 || owner->weapon != WPN_SHAFT) {
    owner->shafting = 0;
    o.dead = kObjFree;
  }
  o.traced = 1;
  HitscanThink(o);
  if (owner->shafting == 0) o.dead = kObjFree;
}

void ShaftThink(TMonoSprite& o) {
  Tplayer* owner = o.owner.Get();
  if (!owner) {
    o.dead = kObjFree;
    return;
  }
  if (o.age == 1) o.remotecopy = 1;
  if (o.age >= 1) {
    for (int i = 0; i < kMaxObjects; ++i) {
      const TMonoSprite* other = GameObject(i);
      if (other != &o && other->dead == kObjLive && other->objname == "shaft" && other->owner == o.owner) {
        o.dead = kObjFree;
        return;
      }
    }
    owner->shaftframe = static_cast<uint8_t>(owner->shaftframe + 1);
    if (owner->shaftframe >= 16) owner->shaftframe = 0;
    o.x = owner->x;
    o.endx = o.x;
    o.y = static_cast<double>(Trunc(owner->y + LaunchOffset(*owner)));
    o.endy = o.y;
    o.layer = 0;
    o.fxtimer = 1;
  }
  if (owner->dead != 0 || owner->weapon != WPN_SHAFT || owner->ammo[WPN_SHAFT] == 0) {
    o.dead = kObjFree;
  } else {
    if (o.age < 3) ++o.age;
    if (o.age >= 3) o.dead = kObjFree;
  }
  o.traced = 1;
  HitscanThink(o);
}

void TraceShotThink(TMonoSprite& o) {
  o.traced = 1;
  HitscanThink(o);
  o.dead = kObjFree;
}

}  // namespace vrl
