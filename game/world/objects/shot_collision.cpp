#include "game/world/objects/shot_collision.h"

#include <cmath>

#include "common/game_math.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/ports/world_services.h"

namespace vrl {
namespace {

using shot_detail::kBrickEmpty;

bool CellSolidAt(int x, int y) { return CellSolid(Div(x, kCellWidth), Div(y, kCellHeight)); }
uint8_t CellCodeAt(int x, int y) { return CellCode(Div(x, kCellWidth), Div(y, kCellHeight)); }

bool TouchesSolid(const TMonoSprite& obj, int c) {
  const int x = WholePixel(Trunc(obj.x)), y = WholePixel(Trunc(obj.y));
  for (int side : {-1, 1}) {
    const int cx = x + side * c;
    if (!CellSolidAt(cx, y) && CellCodeAt(cx, y) != kBrickEmpty && PointBlocksShot(cx, y + c)) return true;
  }
  return PointBlocksShot(x, y);
}

}  // namespace

bool ObjectInWall(const TMonoSprite& obj) { return ShotGridSpans::Now().RoundBlocks(obj.x, obj.y); }

bool ObjectBoxInWall(const TMonoSprite& obj) {
  const int h = obj.halfsize;
  // The probes are the corners of the box and of the box half its size.
  // Pixel to cell is monotonic, so when the outer corners share one cell
  // every probe lies in it: one lookup answers for all eight (the usual
  // case for a small box in flight). With the outer corners inside the grid
  // every probe is too, lying between them (for a box of negative size as
  // well), and the cells are taken from the real values.
  const ShotGridSpans grid = ShotGridSpans::Now();
  const double x0 = obj.x - h, x1 = obj.x + h, y0 = obj.y - h, y1 = obj.y + h;
  if (grid.TruncInside(x0, y0) && grid.TruncInside(x1, y1)) {
    using shot_detail::Blocks;
    using shot_detail::TruncIndex;
    const auto& cells = Grid().MapCells;
    const unsigned c0 = TruncIndex(x0, 5), r0 = TruncIndex(y0, 4), c1 = TruncIndex(x1, 5), r1 = TruncIndex(y1, 4);
    if (c0 == c1 && r0 == r1) return Blocks(cells[c0][r0]);
    // A box over at most two columns and two rows: the outer corners take
    // all its cells, and each inner corner lies in one of them. (The
    // differences are unsigned: a box of negative size, its ends swapped,
    // takes its probes one by one.)
    if (c1 - c0 <= 1 && r1 - r0 <= 1)
      return Blocks(cells[c0][r0]) || Blocks(cells[c1][r1]) || Blocks(cells[c0][r1]) || Blocks(cells[c1][r0]);
  } else {
    const int left = Div(WholePixel(Trunc(x0)), kCellWidth), right = Div(WholePixel(Trunc(x1)), kCellWidth);
    const int top = Div(WholePixel(Trunc(y0)), kCellHeight), bottom = Div(WholePixel(Trunc(y1)), kCellHeight);
    if (left == right && top == bottom) return CellBlocksShot(left, top);
  }
  // Every probe on its own (each answers as the integer rule would).
  for (int d : {h, h / 2}) {
    const double px[4] = {obj.x - d, obj.x + d, obj.x - d, obj.x + d};
    const double py[4] = {obj.y - d, obj.y + d, obj.y + d, obj.y - d};
    for (int i = 0; i < 4; ++i)
      if (grid.TruncBlocks(px[i], py[i])) return true;
  }
  return false;
}

bool ObjectTouchesSolid(const TMonoSprite& obj) { return TouchesSolid(obj, obj.halfsize); }
bool ItemTouchesSolid(const TMonoSprite& obj) { return TouchesSolid(obj, 4); }

void GrenadeBounceSound(TMonoSprite& obj) {
  if (obj.objname != "grenade") return;
  if (obj.counter > 12 && obj.dy != 0) {
    PlaySoundAt(SND_BOUNCE, obj.x, obj.y);
    obj.counter = 0;
  }
}

void GrenadePhysics(TMonoSprite& obj) {
  // A thrown object carrying a broken velocity or position stops where it is.
  // v - v is 0 for a finite v and NaN for any other: one test takes all four.
  if (std::isnan((obj.dx - obj.dx) + (obj.dy - obj.dy) + (obj.x - obj.x) + (obj.y - obj.y))) {
    obj.dx = obj.dy = 0;
    if (!std::isfinite(obj.x)) obj.x = 24;
    if (!std::isfinite(obj.y)) obj.y = 12;
    return;
  }
  if (obj.dx == 0 && obj.dy == 0) return;
  // Nothing below resizes the grid: its spans are read once.
  const ShotGridSpans grid = ShotGridSpans::Now();
  if (obj.dy > -0.3 && obj.dy < 0.3 && obj.dx > -0.3 && obj.dx < 0.3 && grid.TruncSolid(obj.x, obj.y + obj.halfsize)) {
    obj.dx = 0;
    return;
  }
  obj.dy += 0.02 * obj.gravity;
  if (obj.dy < 0) obj.dy /= 1.025;
  obj.dx /= 1.003;
  obj.x += obj.dx;
  obj.y += obj.dy;
  if (obj.x < 24) obj.x = 24;
  if (obj.y < 12) obj.y = 12;
  if (obj.counter < 255) ++obj.counter;

  // The bounces below change the velocity only: the probes share the place.
  // Each probe is TruncBlocks of its point, h pixels left of, right of,
  // above and below the centre. When the ends on each axis lie inside the
  // grid so do all four points and the centre between them (pixel to cell
  // is monotonic): the four cells are found by six indices and read side by
  // side.
  const int h = obj.halfsize;
  const double x = obj.x, y = obj.y;
  const double x0 = x - h, x1 = x + h, y0 = y - h, y1 = y + h;
  bool left, right, up, down;
  if (grid.TruncInside(x0, y0) && grid.TruncInside(x1, y1)) {
    using shot_detail::Blocks, shot_detail::TruncIndex;
    const auto& cells = Grid().MapCells;
    const unsigned column = TruncIndex(x, 5), row = TruncIndex(y, 4);
    left = Blocks(cells[TruncIndex(x0, 5)][row]);
    right = Blocks(cells[TruncIndex(x1, 5)][row]);
    up = Blocks(cells[column][TruncIndex(y0, 4)]);
    down = Blocks(cells[column][TruncIndex(y1, 4)]);
  } else {
    left = grid.TruncBlocks(x0, y);
    right = grid.TruncBlocks(x1, y);
    up = grid.TruncBlocks(x, y0);
    down = grid.TruncBlocks(x, y1);
  }
  if (left) {
    obj.dx = std::fabs(obj.dx);
    GrenadeBounceSound(obj);
    obj.dx /= 1.07;
    obj.param2 = 0;
  } else if (right) {
    if (obj.dx > 0) obj.dx = -obj.dx;
    GrenadeBounceSound(obj);
    obj.dx /= 1.07;
    obj.param2 = 1;
  }
  if (up) {
    obj.dy = std::fabs(obj.dy);
    GrenadeBounceSound(obj);
    obj.dx /= 1.07;
  } else if (down) {
    if (obj.dy > 0) obj.dy = -obj.dy;
    GrenadeBounceSound(obj);
    obj.dx /= 1.07;
  }
  if (obj.dy < -5) obj.dy = -5;
  if (obj.dy > 5) obj.dy = 5;
  if (obj.dx < -7) obj.dx = -7;
  if (obj.dx > 7) obj.dx = 7;
  if (obj.param2 == 1) obj.fangle -= 2;
  else obj.fangle += 2;
  if (obj.fangle < 0) obj.fangle = 360;
  if (obj.fangle > 360) obj.fangle = 0;
  if (obj.dx > -0.01 && obj.dx < 0.01 && ObjectTouchesSolid(obj)) obj.dx = 0;
  if (obj.dy > -0.02 && obj.dy < 0.02 && ObjectTouchesSolid(obj)) obj.dy = 0;
}

}  // namespace vrl
