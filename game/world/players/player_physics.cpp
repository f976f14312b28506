#include "game/world/players/player_physics.h"

#include <cmath>

#include "common/game_math.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/game_objects.h"
#include "game/world/objects/object_kinds.h"
#include "game/world/players/players.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

constexpr int kCellIndexMax = 250;

bool CellOf(int64_t ix, int64_t iy, int& col, int& row) {
  const int64_t c = ix / kCellWidth, r = iy / kCellHeight;  // toward zero
  if (c < 0 || c > kCellIndexMax || r < 0 || r > kCellIndexMax) return false;
  col = static_cast<int>(c);
  row = static_cast<int>(r);
  return true;
}

// Truncating cell probes of one evaluation. A lookup outside 0..250 counts
// as solid and is remembered in `failed`, for the two callers that answer
// such a lookup in their own way.
struct Probe {
  bool failed = false;
  bool Solid(double px, double py) {
    int c, r;
    if (!TruncCell(px, py, c, r)) {
      failed = true;
      return true;
    }
    return CellSolid(c, r);
  }
  bool Free(double px, double py) { return !Solid(px, py); }
};

bool SolidNearest(double px, double py) {
  int c, r;
  if (!NearestCell(px, py, c, r)) return true;
  return CellSolid(c, r);
}

bool LiquidAt(double px, double py) {
  int c, r;
  if (!TruncCell(px, py, c, r)) return false;
  const uint8_t code = CellCode(c, r);
  return code == BRICK_LAVA || code == BRICK_WATER;
}

// The ground test of a player, with the failure flag for the friction step.
bool OnGround(Tplayer& p, Probe& probe) {
  if (p.x <= 0) p.x = 100.0;
  if (p.y <= 0) p.y = 100.0;
  if ((p.y + 25) / 16 > Grid().bricks_y) return true;
  const double w = p.dead ? 0 : 9;
  for (const double cx : {p.x - w, p.x + w}) {
    if (probe.Solid(cx, p.y + 25) && probe.Free(cx, p.y + 23)) return true;
    if (probe.Solid(cx, p.y + 24) && probe.Free(cx, p.y + 8)) return true;
  }
  return false;
}

bool HitCeilingAt(double x, double y) {
  Probe probe;
  for (const double cx : {x - 9, x + 9}) {
    if (probe.Solid(cx, y - 25) && probe.Free(cx, y - 23)) return true;
    if (probe.Solid(cx, y - 24) && probe.Free(cx, y - 8)) return true;
  }
  return false;
}

// The middle of the row that holds the centre (nearest integer first).
double SnapRow(double y) { return static_cast<double>(Round(y) / kCellHeight * kCellHeight + 8); }

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Steps 2..4 of the physics: gravity, rise damping, fall acceleration.
void Gravity(double& dy) {
  dy += 0.056;
  if (dy > -1 && dy < 0) dy /= 1.11;
  if (dy > 0 && dy < 5) dy *= 1.1;
}

// Step 10's wall test: any of the three rows of the column beside the old
// position is solid.
bool WallBeside(double column_x, const double rows[3]) {
  for (int i = 0; i < 3; ++i)
    if (SolidNearest(column_x, rows[i])) return true;
  return false;
}

double WallStopX(double old_x, bool left) {
  const double base = static_cast<double>(Trunc(old_x / 32) * 32);
  return base + (left ? 9 : 22);
}

}  // namespace

bool TruncCell(double px, double py, int& col, int& row) {
  if (!std::isfinite(px) || !std::isfinite(py)) return false;
  if (std::fabs(px) > 1e9 || std::fabs(py) > 1e9) return false;
  return CellOf(Trunc(px), Trunc(py), col, row);
}

bool NearestCell(double px, double py, int& col, int& row) {
  if (!std::isfinite(px) || !std::isfinite(py)) return false;
  if (std::fabs(px) > 1e9 || std::fabs(py) > 1e9) return false;
  return CellOf(Round(px), Round(py), col, row);
}

bool PlayerOnGround(Tplayer& p) {
  Probe probe;
  return OnGround(p, probe);
}

bool PlayerHitCeiling(const Tplayer& p) { return HitCeilingAt(p.x, p.y); }

bool PlayerHeadBlocked(const Tplayer& p) {
  Probe probe;
  for (const double cx : {p.x - 8, p.x + 8}) {
    if (probe.Solid(cx, p.y - 9) && probe.Free(cx, p.y - 7)) return true;
    if (probe.Solid(cx, p.y - 23)) return true;
    if (probe.Solid(cx, p.y - 16)) return true;
  }
  return false;
}

bool PlayerInLiquid(const Tplayer& p) { return LiquidAt(p.x, p.y); }
bool PlayerInLiquidFeet(const Tplayer& p) { return LiquidAt(p.x, p.y + 8); }
bool PlayerInLiquidUpper(const Tplayer& p) { return LiquidAt(p.x, p.y - 8); }
bool PlayerInLiquidHead(const Tplayer& p) { return LiquidAt(p.x, p.y - 20); }

bool HeadUnderLiquid(const Tplayer& p) { return p.crouch ? PlayerInLiquidUpper(p) : PlayerInLiquidHead(p); }

bool PlayerPhysics(int slot) {
  Tplayer* p = Player(slot);
  return p == nullptr ? true : PlayerPhysics(*p);
}

bool PlayerPhysics(Tplayer& p) {
  bool result = true;
  const double old_x = p.x, old_y = p.y;

  Gravity(p.dy);

  // Friction, only while no walking key was applied.
  if (p.dx >= -0.2 && p.dx <= 0.2) {
    p.dx = 0;
  } else if (p.dir == 2 || p.dir == 3) {
    Probe probe;
    const bool ground = OnGround(p, probe);
    if (probe.failed) p.dx = 0;
    else p.dx = ground ? p.dx / 1.14 : p.dx / 1.025;
  }
  if (p.dead > 0 && PlayerOnGround(p)) p.dx /= 1.03;

  p.x += p.dx;
  p.y += p.dy;

  // The ground test after the move answers again for as long as the player
  // stays at the place it left (it reads only the place, the state and the
  // grid, and no step here changes the state or the grid). That place is
  // above zero on both axes or not a number, so the test would not move the
  // player either; a NaN never compares equal and is tested afresh.
  const bool moved_ground = PlayerOnGround(p);
  const double ground_x = p.x, ground_y = p.y;
  const auto on_ground = [&] { return p.x == ground_x && p.y == ground_y ? moved_ground : PlayerOnGround(p); };
  if (!moved_ground) p.groundframes = 0;

  if (p.crouch != 0) {
    if (PlayerHeadBlocked(p) && on_ground()) {
      p.dy = 0;
      p.crouch = 1;
      p.y = SnapRow(p.y);
    } else if (PlayerHeadBlocked(p) && p.dy < 0) {
      p.dy = 0;
      p.jumptimer = 3;
      p.crouch = 1;
      p.y = SnapRow(p.y);
    } else if (on_ground() && p.dy > 0) {
      p.crouch = 1;
      p.dy = 0;
      p.y = SnapRow(p.y);
    }
  }

  // Walls: the column 10 px beside the old position, three rows.
  if (p.dx != 0) {
    const bool left = p.dx < 0;
    const double column_x = left ? old_x - 10 : old_x + 10;
    double rows[3];
    if (p.crouch != 0) {
      rows[0] = p.y - 8;
      rows[1] = p.y;
      rows[2] = p.y + 16;
    } else {
      rows[0] = old_y - 16;
      rows[1] = old_y;
      rows[2] = old_y + 16;
    }
    if (WallBeside(column_x, rows)) {
      p.x = WallStopX(old_x, left);
      p.dx = 0;
      p.jumpchain = 0;
      result = false;
    }
  }

  // Floor and ceiling. The second ceiling test is asked again only when the
  // first found one: the ground test between them may have moved the
  // player, but without a ceiling it did not run.
  const bool ceiling = PlayerHitCeiling(p);
  if (ceiling && on_ground()) {
    p.dy = 0;
    p.y = SnapRow(p.y);
  } else if (ceiling && PlayerHitCeiling(p) && p.dy < 0) {
    p.dy = 0;
    p.jumptimer = 3;
    p.y = SnapRow(p.y);
  } else if (on_ground() && p.dy > 0) {
    p.dy = 0;
    if (p.groundframes != 255) ++p.groundframes;
    p.y = SnapRow(p.y);
  }

  if (PlayerInLiquid(p)) {
    p.dy = Clamp(p.dy, -1, 1);
    p.dx = Clamp(p.dx, -2, 2);
  } else {
    p.dy = Clamp(p.dy, -5, 5);
    p.dx = Clamp(p.dx, -5, 5);
  }
  if (p.y > 4000) p.y = 3984;
  return result;
}

void ExtrapolatePlayer(int slot) {
  Tplayer* p = Player(slot);
  if (Vars().net_predict == 0 || p == nullptr || NetworkRole() == NetRole::kLocal) return;
  int32_t latency = 0;
  if (p->remote) {
    if (NetworkRole() == NetRole::kClient) {
      // The ping of the client's own first local player.
      for (int s = 0; s < kMaxPlayers; ++s)
        if (const Tplayer* own = Player(s); own != nullptr && own->remote == 0) {
          latency = own->ping;
          break;
        }
    } else {
      latency = p->ping;
    }
  }
  latency /= 2;
  if (latency > 300) latency = 300;
  const int64_t divisor = std::llabs(Round(p->dx)) + 20 + std::llabs(Round(p->dy));
  const int64_t steps = latency / divisor;
  for (int64_t i = 0; i <= steps; ++i)
    if (!PlayerPhysics(*p)) break;
}

bool CorpseOnGround(const TMonoSprite& o) {
  if (o.x < 0 || o.y < 0) return false;
  Probe probe;
  bool found = false;
  for (const double cx : {o.x - 1, o.x + 1}) {
    if (probe.Solid(cx, o.y + 25) && probe.Free(cx, o.y + 23)) {
      found = true;
      break;
    }
    if (probe.Solid(cx, o.y + 24) && probe.Free(cx, o.y - 8)) {
      found = true;
      break;
    }
  }
  // A lookup outside the grid answers false.
  return found && !probe.failed;
}

bool CorpseHitCeiling(const TMonoSprite& o) { return HitCeilingAt(o.x, o.y); }

void CorpsePhysics(int slot) {
  TMonoSprite* o = GameObject(slot);
  if (o == nullptr) return;
  Tplayer* owner = o->owner.Get();
  if (owner == nullptr) {
    o->dead = kObjFree;
    return;
  }
  const double old_x = o->x;
  const double full_life = static_cast<double>(Vars().corpsetime) * 50;

  if (o->subkind == 0 && owner->dead) {
    o->x = owner->drawx;
    o->y = owner->drawy;
    o->dx = owner->dx;
    o->dy = owner->dy;
  }
  if (o->endx < full_life - 20 && owner->dead == 0) o->subkind = 1;

  const int alpha = o->endx < 25 ? static_cast<int>(Trunc(o->endx * 10)) : 255;
  WorldToFrame().DrawCorpse(*o, *owner, alpha);

  if (o->age < owner->dieframes - 1 && o->kindflag == 0) ++o->age;
  if (o->kindflag > 0) --o->kindflag;
  else o->kindflag = owner->dieframerefreshtime;

  if (o->endx > 0) {
    o->endx -= 1.0;
  } else {
    o->dead = kObjFree;
    return;
  }

  if (o->objname == "corpse" && o->dead != kObjFree) {
    Gravity(o->dy);
    if (o->dx >= -0.2 && o->dx <= 0.2) o->dx = 0;
    else if (o->param2 == 2 || o->param2 == 3) o->dx = CorpseOnGround(*o) ? o->dx / 1.14 : o->dx / 1.025;
    if (CorpseOnGround(*o)) o->dx /= 1.03;
    o->x += o->dx;
    o->y += o->dy;

    if (o->dx != 0) {
      const bool left = o->dx < 0;
      const double rows[3] = {o->y - 16, o->y, o->y + 16};
      if (WallBeside(left ? old_x - 10 : old_x + 10, rows)) {
        o->x = WallStopX(old_x, left);
        o->dx = 0;
      }
    }
    if (CorpseHitCeiling(*o) && CorpseOnGround(*o)) {
      o->dy = 0;
      o->y = SnapRow(o->y);
    } else if (CorpseHitCeiling(*o) && o->dy < 0) {
      o->dy = 0;
      o->y = SnapRow(o->y);
    } else if (CorpseOnGround(*o) && o->dy > 0) {
      o->dy = 0;
      o->y = SnapRow(o->y);
    }
    if (LiquidAt(o->x, o->y)) {
      o->dy = Clamp(o->dy, -1, 1);
      o->dx = Clamp(o->dx, -2, 2);
    } else {
      o->dy = Clamp(o->dy, -5, 5);
      o->dx = Clamp(o->dx, -5, 5);
    }
  }
  if (o->y > 4000) o->dead = kObjFree;
}

}  // namespace vrl
