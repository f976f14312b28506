// How shots and thrown objects meet the cell grid: the point and box tests
// of rockets, plasma and traces, the resting tests of thrown objects, and
// the bouncing flight of grenades and gibs.
#pragma once
#include "common/game_math.h"
#include "game/world/map_grid.h"

namespace vrl {

struct TMonoSprite;

// A cell blocks a shot when it is solid and not an empty brick (code 37);
// everything outside the map's grid counts as wall. Inline with one cell
// lookup: every flying object asks it several times a frame.
inline bool CellBlocksShot(int column, int row) {
  constexpr uint8_t kBrickEmpty = 37;
  const TMapCell* c = MapCell(column, row);
  return c == nullptr || (c->solid != 0 && c->code != kBrickEmpty);
}
// The cell of the pixel point (x div 32, y div 16, toward zero).
inline bool PointBlocksShot(int x, int y) { return CellBlocksShot(Div(x, kCellWidth), Div(y, kCellHeight)); }

bool ObjectInWall(const TMonoSprite& obj);
bool ObjectBoxInWall(const TMonoSprite& obj);
bool ObjectTouchesSolid(const TMonoSprite& obj);
bool ItemTouchesSolid(const TMonoSprite& obj);
void GrenadePhysics(TMonoSprite& obj);
void GrenadeBounceSound(TMonoSprite& obj);

}  // namespace vrl
