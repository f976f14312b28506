/*
 * Creates the short-lived effect objects, runs them frame by frame, and leaves marks on walls. A
 * spawner takes a slot from NewLiveObject, gives up when it gets null, and fills in the fields
 * that the matching think rule reads later. Each think rule ages its object, draws it and sets
 * dead to kObjFree at the end of its life. Marks, and smoke while r_fx_smoke is 1, take no object
 * slot and go straight to the WorldToFrame hooks.
 */
#include "game/world/objects/effects.h"

#include <cmath>

#include "common/game_math.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/screen_view.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/objects/object_kinds.h"
#include "game/world/objects/object_pictures.h"
#include "game/world/objects/shot_collision.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

void SpawnPuff(const char* kind, double x, double y) {
  TMonoSprite* o = NewLiveObject(kind);
  if (!o) return;
  // Puffs keep their position in endx and endy, which is where ImpactPuffThink reads it; x and y
  // are not set here.
  o->endx = x - Random(8) + 4;
  o->endy = y - Random(8) + 4;
  o->param2 = 0;
  o->age = 0;
  o->layer = 2;
  o->dxid = 0;
}

void MarkSprite(int image, float x, float y) {
  // Without the effect engines the offsets are not drawn either.
  auto& f = WorldToFrame().FxSprite;
  if (!f) return;
  const double mx = x + Random(8) - 4;  // horizontal offset first
  const double my = y + Random(8) - 4;
  f(image, static_cast<uint32_t>(Vars().r_markstime) * 1000u, mx, my, 87, 0, 0);
}

bool CellOfPointSolid(float x, float y) { return CellSolid(Div(Round32(x), kCellWidth), Div(Round32(y), kCellHeight)); }

}  // namespace

void BloodFields(TMonoSprite& o, Tplayer* owner) {
  o.owner = PlayerHandle::Of(owner);
  o.param2 = 0;
  o.dxid = 0;
  o.age = 0;
  o.fangle = Random(256);
  o.layer = 2;
}

void SpawnBlood(Tplayer* p) {
  if (!p) {
    ConsolePrint("^1DEBUG: blood not spawned, cuz player is null");
    return;
  }
  TMonoSprite* o = NewLiveObject("blood");
  if (!o) return;
  // With an owner these hold a small offset, while SpawnBloodAt stores a whole world position in
  // the same fields and leaves the owner null. Code that reads a blood object has to check the
  // owner first.
  o->endx = 3 - Random(6);
  o->endy = Random(30) - 5;
  BloodFields(*o, p);
}

void SpawnBloodAt(double x, double y) {
  TMonoSprite* o = NewLiveObject("blood");
  if (!o) return;
  o->endx = x;
  o->endy = y;
  BloodFields(*o, nullptr);
}

// The puff is tried at any point; only the marks depend on r_markstime and on a solid cell.
void SpawnShotgunPuff(int16_t x, int16_t y) {
  AddShotgunMarks(x, y);
  SpawnPuff("shots", x, y);
}

void SpawnBulletPuff(int16_t x, int16_t y) {
  AddBulletMark(x, y);
  SpawnPuff("shots2", x, y);
}

void SpawnBulletPuffFromObject(const TMonoSprite& obj) {
  const double ox = obj.x, oy = obj.y;  // the spawner may take this very slot
  AddBulletMark(static_cast<float>(ox), static_cast<float>(oy));
  TMonoSprite* o = NewLiveObject("shots2");
  if (!o) return;
  o->endx = ox + 4 - Random(8);
  o->endy = oy + 4 - Random(8);
  o->param2 = 0;
  o->age = 0;
  o->layer = 2;
  o->dxid = 0;
}

namespace {
// Out of line: with it apart, the usual way of SpawnSmoke (the sprite
// engine's puff, every other frame of every grenade) saves no registers.
__attribute__((noinline)) void SpawnSmokeObject(int32_t x, int32_t y) {
  TMonoSprite* o = NewLiveObject("smoke");
  if (!o) return;
  o->x = x - 4;
  o->y = y - 4;
  o->age = 0;
  o->layer = 0;
  o->fangle = Random(255);
  o->dxid = 0;
}
}  // namespace

void SpawnSmoke(int32_t x, int32_t y) {
  if (Vars().r_fx_smoke == 1) {
    WorldToFrame().FxSmokePuff(x, y);
    return;
  }
  SpawnSmokeObject(x, y);
}

bool RailColourWord(int colour, uint32_t& word) {
  static constexpr uint32_t kTable[9] = {0,
                                         Argb(255, 255, 0, 0),
                                         Argb(255, 0, 255, 0),
                                         Argb(255, 255, 255, 0),
                                         Argb(255, 0, 0, 255),
                                         Argb(255, 0, 255, 255),
                                         Argb(255, 255, 0, 255),
                                         Argb(255, 255, 255, 255),
                                         0};
  // Colour 8 is accepted and gives word 0. Values outside 1..8 return false and leave word
  // unwritten, so a caller must test the result before reading it.
  if (colour < 1 || colour > 8) return false;
  word = kTable[colour];
  return true;
}

void AddRailMark(int colour, float x, float y) {
  if (Vars().r_markstime == 0) return;
  uint32_t word;
  if (!RailColourWord(colour, word)) return;
  WorldToFrame().FxWallMark(word, x, y);
}

void AddBulletMark(float x, float y) {
  if (Vars().r_markstime == 0 || !CellOfPointSolid(x, y)) return;
  MarkSprite(kImgBulletMark, x, y);
}

void AddShotgunMarks(float x, float y) {
  if (Vars().r_markstime == 0 || !CellOfPointSolid(x, y)) return;
  // Two calls draw their random offsets separately, so the pair of marks usually lands apart.
  MarkSprite(kImgBulletMark, x, y);
  MarkSprite(kImgBulletMark, x, y);
}

void AddExplosionMark(float x, float y) {
  // No solid cell is asked for here, unlike bullet and shotgun marks, so an explosion in open
  // space can leave a burn too.
  if (Vars().r_markstime == 0) return;
  MarkSprite(kImgBurnMark, x, y);
}

// ---- Per-frame rules of the short-lived effect objects ----

bool FlashThink(TMonoSprite& o) {
  // From age 0 the flash shows patterns 1 to 7; the eighth call marks it dead but still draws
  // pattern 7 once more.
  if (o.age < 7) ++o.age;
  else o.dead = kObjFree;
  if (PointInView(Round32(o.x), Round32(o.y), 48)) {
    WorldDrawCall c;
    c.op = DrawOp::DrawColored;
    c.image = kImgFlash;
    c.x = Trunc(o.x);
    c.y = Trunc(o.y);
    c.colour = Argb(170, 255, 255, 255);
    c.pattern = o.age;
    c.effect = 1;
    DrawWorld(c);
  }
  return false;
}

bool BubbleThink(TMonoSprite& o) {
  WorldDrawCall c;
  c.op = DrawOp::DrawScaled;
  c.image = kImg32x32;
  c.x = Trunc(o.x);
  c.y = Trunc(o.y);
  c.scale = 64;
  c.pattern = 1;
  c.effect = 3;
  DrawWorld(c);
  if (Random(3) == 0) o.x += Random(2) == 0 ? -1 : 1;
  if (Random(4) > 0) o.y -= 1;
  ++o.age;
  // An equality test, so param2 must be above the starting age: from age 0 with param2 60, the
  // bubble ends on its 60th frame unless the map ends it sooner.
  if (o.age == o.param2) o.dead = kObjFree;
  if (o.x < 32 || o.y < 16) o.dead = kObjFree;
  // The corners of a box reaching 4 units each way are tested after the move. One corner in a cell
  // whose code is neither 31 nor 32 ends the bubble.
  const double cx[4] = {o.x - 4, o.x + 4, o.x - 4, o.x + 4};
  const double cy[4] = {o.y - 4, o.y + 4, o.y + 4, o.y - 4};
  for (int i = 0; i < 4; ++i) {
    const uint8_t code = CellCode(Div(Trunc32(cx[i]), kCellWidth), Div(Trunc32(cy[i]), kCellHeight));
    if (code != 31 && code != 32) {
      o.dead = kObjFree;
      break;
    }
  }
  return false;
}

bool SmokeThink(TMonoSprite& o) {
  if (o.age > 30) o.dead = kObjFree;
  ++o.age;
  if (!PointInView(Round32(o.x), Round32(o.y), 24)) return false;
  WorldDrawCall c;
  // The setting is read at every draw, so smoke objects spawned before it became 1 change to this
  // look in mid-life.
  if (Vars().r_fx_smoke == 1) {
    // Age has already been raised: 1 gives alpha 247 and 30 gives 15. The guard matters at age 32,
    // which the last call reaches, since 255 - 256 would wrap to a huge unsigned value.
    const uint32_t alpha = o.age < 31 ? 255u - 8u * o.age : 0u;
    c.op = DrawOp::DrawRotatedColored;
    c.image = kImgSmoke32b;
    c.x = Round(o.x);
    c.y = Round(o.y);
    c.angle = Trunc32(o.fangle);
    c.scale = 48 - o.age / 3;
    c.colour = Argb(alpha, 255, 255, 255);
    c.effect = 0x103;
    c.antialias = true;
  } else {
    c.op = DrawOp::Draw;
    c.image = kImgSmoke;
    c.x = Trunc(o.x);
    c.y = Trunc(o.y);
    c.pattern = o.age / 2;
    c.effect = 0x105;
  }
  DrawWorld(c);
  return false;
}

bool ImpactPuffThink(TMonoSprite& o) {
  ++o.age;
  // Each of the three pictures lasts ten frames. At age 31 the object is marked dead, yet it is
  // drawn a last time with the third picture.
  if (o.age <= 10) o.param2 = 0;
  else if (o.age <= 20) o.param2 = 1;
  else if (o.age <= 30) o.param2 = 2;
  else o.dead = kObjFree;
  const bool bullet = o.objname == "shots2";
  if (!PointInView(Trunc32(o.endx), Trunc32(o.endy), bullet ? 16 : 24)) return false;
  WorldDrawCall c;
  c.op = DrawOp::Draw;
  if (bullet) {
    c.image = kImg8x8;
    c.x = Trunc(o.endx) - 4;
    c.y = Trunc(o.endy) - 4;
    // Bullet puffs use patterns 3 to 5 of their sheet, shotgun puffs 0 to 2 of theirs.
    c.pattern = o.param2 + 3;
    c.effect = Vars().r_transparentbulletmarks ? 3 : 2;
  } else {
    c.image = kImg16x16;
    c.x = Trunc(o.endx) - 4;
    c.y = Trunc(o.endy) - 4;
    c.pattern = o.param2;
    c.effect = Vars().r_transparentbulletmarks ? 3 : 2;
  }
  DrawWorld(c);
  return false;
}

bool GibThink(TMonoSprite& o) {
  ++o.age;
  // kindflag is the gib's lifetime in frames. An expired gib returns before it can bleed, move or
  // be drawn again.
  if (o.age > o.kindflag) {
    o.age = 0;
    o.dead = kObjFree;
    return false;
  }
  if (Vars().gibblood) {
    // The timer is set to 5 on a bleeding frame and needs five more to run down, so blood appears
    // on every sixth frame.
    if (o.fxtimer == 0) {
      const double bx = static_cast<double>(Round(o.x - 4)), by = static_cast<double>(Round(o.y - 4));
      SpawnBloodAt(bx, by);
      o.fxtimer = 5;
    } else {
      --o.fxtimer;
    }
  }
  // Moves the gib, so the view test and the drawing below use the new position.
  GrenadePhysics(o);
  if (PointInView(Trunc32(o.x), Trunc32(o.y), 24)) {
    DrawObjectRotated(o, kImgGibs, o.param, o.subkind);
  }
  return false;
}

bool SparkThink(TMonoSprite& o) {
  ++o.age;
  // The spark shrinks by 7 a frame and dies at zero or below: a counter of 64 is drawn at 57 down
  // to 1 over nine frames, and one of 7 or less is not drawn at all.
  const int size = o.counter - 7 * o.age;
  if (size <= 0) {
    o.dead = kObjFree;
    return false;
  }
  // For a spark endx carries a packed colour instead of a position. The low 24 bits are kept, red
  // in the lowest byte, and the alpha is fixed at 170.
  const auto rgb = static_cast<uint32_t>(Trunc(o.endx));
  WorldDrawCall c;
  c.op = DrawOp::DrawRotatedColored;
  c.image = kImgGlow;
  c.x = Round(o.x);
  c.y = Round(o.y);
  c.screen = true;
  c.scale = size;
  c.colour = (170u << 24) | (rgb & 0xFFFFFFu);
  c.effect = 3;
  c.antialias = true;
  DrawWorld(c);
  return false;
}

}  // namespace vrl
