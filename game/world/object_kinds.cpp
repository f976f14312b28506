// Rules of object kinds not yet built: each does nothing (the object stays
// as it is and is not drawn). A feature that builds a kind moves its rule
// out of this file into its own.
#include "game/world/object_kinds.h"

#include "game/world/game_objects.h"

namespace vrl {

bool FlashThink(TMonoSprite&) { return false; }
bool BubbleThink(TMonoSprite&) { return false; }
bool BloodThink(TMonoSprite&) { return false; }
bool SmokeThink(TMonoSprite&) { return false; }
bool ImpactPuffThink(TMonoSprite&) { return false; }
void FlagObjectDraw(TMonoSprite&) {}
bool FlagObjectThink(TMonoSprite&) { return false; }
void DrawDroppedWeapon(TMonoSprite&) {}
bool DroppedWeaponThink(TMonoSprite&) { return false; }
void DrawDroppedPowerup(TMonoSprite&) {}
bool DroppedPowerupThink(TMonoSprite&) { return false; }
bool GrenadeThink(TMonoSprite&) { return false; }
bool GibThink(TMonoSprite&) { return false; }
bool SparkThink(TMonoSprite&) { return false; }

void RocketThink(TMonoSprite&) {}
void PlasmaThink(TMonoSprite&) {}
void RailThink(TMonoSprite&) {}
void Shaft2Think(TMonoSprite&) {}
void ShaftThink(TMonoSprite&) {}
void TraceShotThink(TMonoSprite&) {}

void ExplosionThink(TMonoSprite&) {}
void RailTrailFadeThink(TMonoSprite&) {}

void CorpsePhysics(int) {}

}  // namespace vrl
