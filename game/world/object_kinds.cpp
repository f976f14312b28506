// Rules of object kinds not yet built: each does nothing (the object stays
// as it is and is not drawn). A feature that builds a kind moves its rule
// out of this file into its own.
#include "game/world/object_kinds.h"

#include "game/world/game_objects.h"

namespace vrl {

void FlagObjectDraw(TMonoSprite&) {}
bool FlagObjectThink(TMonoSprite&) { return false; }
void DrawDroppedWeapon(TMonoSprite&) {}
bool DroppedWeaponThink(TMonoSprite&) { return false; }
void DrawDroppedPowerup(TMonoSprite&) {}
bool DroppedPowerupThink(TMonoSprite&) { return false; }

}  // namespace vrl
