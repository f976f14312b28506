#include "game/world/weapons/hitscan.h"

#include <cmath>

#include "common/game_math.h"
#include "game/protocol/game_type.h"
#include "game/protocol/sounds.h"
#include "game/world/items/dropped_flag.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/objects/object_pictures.h"
#include "game/world/objects/shot_collision.h"
#include "game/world/players/player_effects.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/weapons/damage.h"

namespace vrl {
namespace {

// The player's box, in two parts: the columns rule out nearly every
// player, so scans test them first.
bool InPlayerColumns(const Tplayer& p, double x) { return p.x - 9 < x && x < p.x + 9; }
bool InPlayerRows(const Tplayer& p, double y) {
  const double top = p.crouch ? p.y - 6 : p.y - 22;
  return top < y && y < p.y + 23;
}
// Slot s holds a living player other than the owner whose box holds the
// point. The tests are pure, so the cheapest that rules most slots out
// comes first, before even whether the slot is taken.
bool HitsSlot(int s, const Tplayer* owner, double x, double y) {
  const Tplayer& p = SlotStorage(s);
  return InPlayerColumns(p, x) && SlotTaken(s) && p.dead == 0 && &p != owner && InPlayerRows(p, y);
}

bool DecidesWorldEvents() { return NetworkRole() != NetRole::kClient && !Match().DemoPlaying; }

bool HasQuad(const Tplayer* p) { return p && p->quad > 0; }

bool IsShaft(const TMonoSprite& o) { return o.objname == "shaft" || o.objname == "shaft2"; }

bool OtherShaftOfOwner(const TMonoSprite& obj) {
  for (int i = 0; i < kMaxObjects; ++i) {
    const TMonoSprite* o = GameObject(i);
    if (o != &obj && o->dead == kObjLive && o->objname == "shaft" && o->owner == obj.owner) return true;
  }
  return false;
}

void BeamSprite(TMonoSprite& obj, const Tplayer* owner) {
  if (obj.fxtimer >= 16) obj.fxtimer = 0;
  if (obj.fxtimer == 0) {
    WorldDrawCall c;
    c.op = DrawOp::DrawRotatedColored;
    c.image = kImgShaftSprite;
    c.x = Trunc(obj.x);
    c.y = Trunc(obj.y);
    c.angle = Trunc32(obj.fangle * 256 / 360);
    c.scale = 273;
    c.colour = Argb(255, 221, 221, 221);
    c.pattern = owner ? owner->shaftframe : 0;
    c.effect = 1;
    c.antialias = true;
    DrawWorld(c);
  }
  if (obj.fxtimer % 4 == 0) {
    const bool bright = MatchFlow().FunModes.starwars != 0;
    WorldDrawCall c;
    c.op = DrawOp::DrawRotatedColored;
    c.image = kImgGlow;
    c.x = Round(obj.x);
    c.y = Round(obj.y);
    c.scale = bright ? 128 : 64;
    c.colour = Argb(bright ? 136 : 66, 0, 255, 255);
    c.effect = 0x103;
    c.antialias = true;
    DrawWorld(c);
  }
  ++obj.fxtimer;
}

void ShaftBand(const TMonoSprite& obj, double sx, double sy) {
  int pw = 0, ph = 0;
  WorldToFrame().ImagePatternSize(kImgShaftBand, pw, ph);
  if (pw <= 0 || ph <= 0) return;  // no image: nothing to lay along the beam
  WorldDrawCall c;
  c.op = DrawOp::AlongLine;
  c.image = kImgShaftBand;
  c.x = Round(obj.x);
  c.y = Round(obj.y);
  c.x2 = Round(sx);
  c.y2 = Round(sy);
  c.halfwidth = pw / 5;
  c.texoffset = static_cast<int>((CurrentFrameTime() / 6) % static_cast<uint32_t>(pw));
  c.texwidth = pw;
  c.texheight = ph;
  c.colour = Argb(255, 0, 255, 255);
  c.effect = 0x102;
  c.antialias = true;
  DrawWorld(c);
}

// The impact of a bullet or a shotgun shot: its record (FireShotgunRecord
// or FireMachinegunRecord) and, on a server, the impact message.
template <class Record>
void ImpactReport(const TMonoSprite& obj, uint8_t impact_kind) {
  const Tplayer* owner = obj.owner.Get();
  const uint16_t shooter = owner ? owner->dxid : 0;
  Record rec;
  rec.x = RoundWord(obj.x);
  rec.y = RoundWord(obj.y);
  rec.shooter = shooter;
  WriteDemoRecord(rec);
  if (NetworkRole() == NetRole::kServer) {
    BulletImpactExMsg m;
    m.weapon = impact_kind;
    m.x = RoundWord(obj.x);
    m.y = RoundWord(obj.y);
    m.shooter = shooter;
    SendToAll(m);
  }
}

}  // namespace

void ShootButtonIfDecided(int x, int y) {
  if (DecidesWorldEvents()) ShootButton(x, y);
}

bool ShootDoorTriggerIfDecided(int x, int y) { return DecidesWorldEvents() && ShootDoorTrigger(x, y); }

void HitscanThink(TMonoSprite& obj) {
  if (obj.objname == "shaft" && obj.remotecopy == 1 && OtherShaftOfOwner(obj)) {
    obj.dead = kObjFree;
    return;
  }
  // A broken start point ends the trace where it is.
  if (!std::isfinite(obj.x) || !std::isfinite(obj.y)) {
    obj.x = obj.y = obj.endx = obj.endy = 0;
    return;
  }
  double sx = obj.x, sy = obj.y;
  obj.endx = obj.x;
  obj.endy = obj.y;
  const Tplayer* owner = obj.owner.Get();
  const bool gauntlet = obj.objname == "gauntlet";
  const bool shaft = IsShaft(obj);
  const bool rail = obj.objname == "rail";
  const int reach = owner && owner->haste > 0 ? 175 : 150;
  const bool playing = Match().DemoPlaying != 0;
  const bool old_demo = playing && MapInfo().DemoVersion <= 4;
  const bool band = Vars().r_fx_shaft != 0;
  int steps = 0;
  // The direction is the same for every step; it is normalised once.
  const int a = ShotDirection(obj.fangle);
  const double cx = CosDeg(a), cy = SinDeg(a);
  bool go_on = true;
  // Nothing a step does resizes the grid: its spans are read once.
  const ShotGridSpans grid = ShotGridSpans::Now();
  for (int guard = 0; go_on && guard < kMaxTraceSteps; ++guard) {
    obj.x += cx;
    obj.y += cy;
    const int rx = Round32(obj.x), ry = Round32(obj.y);
    ShootButtonAt(rx, ry);
    ShootDoorTriggerAt(rx, ry);
    if (rail && obj.halfsize > 0) {
      --obj.halfsize;
      if (obj.halfsize == 1) {
        sx = obj.x;
        sy = obj.y;
      }
    }
    if (gauntlet) {
      ++steps;
      if (steps >= 20) go_on = false;
      HitscanHitPlayer(obj);
      if (owner && owner->gauntlethittimer > 0) return;
    }
    if (shaft) {
      ++steps;
      if (steps >= reach) go_on = false;
      if (!band) BeamSprite(obj, owner);
    }
    if (playing) {
      if (grid.RoundBlocks(obj.x, obj.y) || ObjectHitsPlayer(obj)) break;
      if (old_demo && shaft && steps >= obj.kindflag) break;
    } else {
      if (grid.RoundBlocks(obj.x, obj.y)) break;  // ObjectInWall
      if (obj.remotecopy == 0 ? HitscanHitPlayer(obj) : ObjectHitsPlayer(obj)) break;
    }
  }
  if (shaft && band) ShaftBand(obj, sx, sy);
  if (obj.objname == "shotgun") {
    const auto px = RoundWord(obj.x), py = RoundWord(obj.y);
    SpawnShotgunPuff(px, py);
    SpawnShotgunPuff(px, py);
    ImpactReport<FireShotgunRecord>(obj, 2);
  } else if (obj.objname == "machine") {
    SpawnBulletPuffFromObject(obj);
    ImpactReport<FireMachinegunRecord>(obj, 1);
  }
  obj.endx = obj.x;
  obj.endy = obj.y;
  obj.x = sx;
  obj.y = sy;
  if (shaft) obj.kindflag = static_cast<uint8_t>(steps);
}

namespace {

// The player scan of a trace from slot `first` on, every earlier slot's
// columns missing the point.
[[gnu::noinline]] bool StrikeFrom(TMonoSprite& obj, int first, Tplayer* owner) {
  const auto& n = obj.objname;
  for (int s = first; s < kMaxPlayers; ++s) {
    if (!HitsSlot(s, owner, obj.x, obj.y)) continue;
    Tplayer* p = &SlotStorage(s);
    if (n == "shotgun") {
      const double ddx = static_cast<double>(Round(std::fabs(p->x - obj.endx)));
      const double ddy = static_cast<double>(Round(std::fabs(p->y - obj.endy)));
      const int64_t d = Round(std::sqrt(ddx * ddx + ddy * ddy));
      int32_t damage = static_cast<int32_t>(Trunc(5000.0 / static_cast<double>(d + 1))) + 8;
      if (damage > 75) damage = 75;
      DamagePlayer(*p, damage, obj, DIE_WEAPON);
      for (int i = 0; i < 3; ++i) SpawnBlood(p);
      SpawnHitBlood(*p, obj.x, obj.y);
      ApplyKnockback(*p, obj, HasQuad(owner) ? damage * 2 : damage);
      return true;
    }
    if (n == "machine") {
      DamagePlayer(*p, 5, obj, DIE_WEAPON);
      SpawnHitBlood(*p, obj.x, obj.y);
      ApplyKnockback(*p, obj, HasQuad(owner) ? 25 : 15);
      return true;
    }
    if (n == "shaft" || n == "shaft2") {
      const int32_t damage = Random(3) == 0 ? 2 : 3;
      DamagePlayer(*p, damage, obj, DIE_WEAPON);
      if (Random(2) == 0) {
        if (Random(2) == 0) {
          const double bx = obj.x - Random(3) + 2;
          const double by = obj.y - Random(3) + 2;
          SpawnHitBlood(*p, bx, by);
        } else {
          SpawnBlood(p);
        }
      }
      ApplyKnockback(*p, obj, damage * (HasQuad(owner) ? 15 : 9));
      return true;
    }
    if (n == "gauntlet") {
      if (!owner) return false;  // the stroke of a player who left hurts nobody
      owner->gauntlethittimer = owner->haste > 0 ? 15 : 25;
      PlaySoundAtPlayer(SND_GAUNTL_A, *owner);
      DamagePlayer(*p, 35, obj, DIE_WEAPON);
      for (int i = 0; i < 4; ++i) SpawnBlood(p);
      if (owner->quad > 0 && owner->quadsoundtimer == 0) {
        PlaySoundAtPlayer(SND_DAMAGE3, *owner);
        owner->quadsoundtimer = 50;
      }
      ApplyKnockback(*p, obj, HasQuad(owner) ? 90 : 60);
      return true;
    }
    // The rail passes through every player on its way and hurts each once.
    if (obj.hitflags[s] != 0) continue;
    const bool instagib = Vars().gametype == GT_RAILARENA && Vars().railarenainstagib != 0;
    DamagePlayer(*p, instagib ? 300 : 75, obj, DIE_WEAPON);
    SpawnHitBlood(*p, obj.x, obj.y);
    for (int i = 0; i < 4; ++i) SpawnBlood(p);
    ApplyKnockback(*p, obj, HasQuad(owner) ? 150 : 75);
    obj.hitflags[s] = 1;
  }
  return false;
}

bool AnyHitFrom(const TMonoSprite& obj, int first, const Tplayer* owner) {
  for (int s = first; s < kMaxPlayers; ++s)
    if (HitsSlot(s, owner, obj.x, obj.y)) return true;
  return false;
}

}  // namespace

// Nearly every step of a trace is far from every player: the scans look for
// the first slot whose columns hold the point before anything else, and
// only then for the shooter (a pure lookup, which there gives what it gave
// at the start).
bool HitscanHitPlayer(TMonoSprite& obj) {
  for (int s = 0; s < kMaxPlayers; ++s)
    if (InPlayerColumns(SlotStorage(s), obj.x)) return StrikeFrom(obj, s, obj.owner.Get());
  return false;
}

bool ObjectHitsPlayer(const TMonoSprite& obj) {
  for (int s = 0; s < kMaxPlayers; ++s)
    if (InPlayerColumns(SlotStorage(s), obj.x)) return AnyHitFrom(obj, s, obj.owner.Get());
  return false;
}

}  // namespace vrl
