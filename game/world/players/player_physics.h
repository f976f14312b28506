// Movement of bodies through the map grid: one physics step per frame for
// every player (alive or dead), extra catch-up steps for remote players
// after a position update, the per-frame step of corpses, and the cell
// probes that the rest of the game asks (ground, ceiling, room to stand up,
// liquids).
//
// Every constant is per frame of 20 ms. A cell lookup needs a column and a
// row within 0..250; the probes treat any cell outside the loaded map as
// solid wall and never abandon the frame. Two places answer a lookup
// outside 0..250 in their own way: the friction of a step stops the player
// (sets dx to 0) and the corpse's ground probe answers false.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;
struct TMonoSprite;

// The cell of a pixel position, by the two rules of the physics: the probes
// truncate toward zero, the wall tests and the snaps take the nearest integer
// (halves to even); both then divide toward zero, so -31..-1 fall into
// column or row 0. False when the cell index leaves 0..250 (or the value is
// not finite); `col`/`row` are then untouched.
bool TruncCell(double px, double py, int& col, int& row);
bool NearestCell(double px, double py, int& col, int& row);

// One physics step of the player in a slot; false when a wall stopped the
// player in this step (an empty slot gives true and nothing happens).
bool PlayerPhysics(int slot);
bool PlayerPhysics(Tplayer& p);

// Probes. PlayerOnGround first moves a player at x <= 0 or y <= 0 to 100 on
// that axis.
bool PlayerOnGround(Tplayer& p);
bool PlayerHitCeiling(const Tplayer& p);
bool PlayerHeadBlocked(const Tplayer& p);
bool PlayerInLiquid(const Tplayer& p);
bool PlayerInLiquidFeet(const Tplayer& p);
bool PlayerInLiquidUpper(const Tplayer& p);
bool PlayerInLiquidHead(const Tplayer& p);
// The liquid test of the head: the upper body while crouching.
bool HeadUnderLiquid(const Tplayer& p);

// Extra steps for a remote player after a network position update.
void ExtrapolatePlayer(int slot);

// The corpse versions of the ground and ceiling probes.
bool CorpseOnGround(const TMonoSprite& corpse);
bool CorpseHitCeiling(const TMonoSprite& corpse);

// CorpsePhysics (declared with the object kinds, object_kinds.h) is the
// per-frame step of a "corpse" object: it follows its dead owner, fades,
// animates, is drawn through DrawCorpse, moves, and is freed when its life
// runs out, when it falls below y = 4000 or when its owner is gone.
// The drawing goes through WorldToFrame().DrawCorpse (world_services.h).

}  // namespace vrl
