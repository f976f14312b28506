// How shots and thrown objects meet the cell grid: the point and box tests
// of rockets, plasma and traces, the resting tests of thrown objects, and
// the bouncing flight of grenades and gibs.
#pragma once

namespace vrl {

struct TMonoSprite;

// A cell blocks a shot when it is solid and not an empty brick (code 37);
// everything outside the map's grid counts as wall.
bool CellBlocksShot(int column, int row);
// The cell of the pixel point (x div 32, y div 16, toward zero).
bool PointBlocksShot(int x, int y);

bool ObjectInWall(const TMonoSprite& obj);
bool ObjectBoxInWall(const TMonoSprite& obj);
bool ObjectTouchesSolid(const TMonoSprite& obj);
bool ItemTouchesSolid(const TMonoSprite& obj);
void GrenadePhysics(TMonoSprite& obj);
void GrenadeBounceSound(TMonoSprite& obj);

}  // namespace vrl
