// The per-kind rules that the object pass dispatches to, declared in one
// place; each is defined in the file of the feature that owns the kind
// (effects, projectiles, hit-scan shots, dropped items, the lying flag).
// Rules of the first dispatch group return
// true when they end the object's step early ("stop"), so that the second
// group is not tried for a name they may have changed (an exploding grenade
// becomes a "rocket").
#pragma once

namespace vrl {

struct TMonoSprite;

// First group, in dispatch order.
bool FlashThink(TMonoSprite& obj);         // "flash": spawn flash
bool BubbleThink(TMonoSprite& obj);        // "bubble"
bool BloodThink(TMonoSprite& obj);         // "blood": blood emitter
bool SmokeThink(TMonoSprite& obj);         // "smoke"
bool ImpactPuffThink(TMonoSprite& obj);    // "shots2" (bullets) and "shots" (pellets)
void FlagObjectDraw(TMonoSprite& obj);     // "flag": drawing, before FlagObjectThink
bool FlagObjectThink(TMonoSprite& obj);    // "flag": the per-frame step
void DrawDroppedWeapon(TMonoSprite& obj);  // "weapon": drawing, before DroppedWeaponThink
bool DroppedWeaponThink(TMonoSprite& obj);
void DrawDroppedPowerup(TMonoSprite& obj);  // "powerup": drawing, before DroppedPowerupThink
bool DroppedPowerupThink(TMonoSprite& obj);
bool GrenadeThink(TMonoSprite& obj);  // "grenade"
bool GibThink(TMonoSprite& obj);      // "gib"
bool SparkThink(TMonoSprite& obj);    // "spark"

// Second group, in dispatch order.
void RocketThink(TMonoSprite& obj);     // "rocket": rockets and BFG balls in flight
void PlasmaThink(TMonoSprite& obj);     // "plasma"
void RailThink(TMonoSprite& obj);       // "rail": the live frame
void Shaft2Think(TMonoSprite& obj);     // "shaft2": continuous shaft beam
void ShaftThink(TMonoSprite& obj);      // "shaft": single shaft beam
void TraceShotThink(TMonoSprite& obj);  // "shotgun", "machine", "gauntlet": one-frame traces

// Dying steps.
void ExplosionThink(TMonoSprite& obj);      // dying "rocket": every explosion
void RailTrailFadeThink(TMonoSprite& obj);  // dying "rail": the trail fades

// Corpse movement, run by the layer-0 sweep after ObjectThink.
void CorpsePhysics(int slot);

}  // namespace vrl
