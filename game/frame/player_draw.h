// Player drawing: every living player once per game frame (the model's
// sprite with its walk or crouch animation, the powerup glow, the carried
// flag), and the weapon in hand turned to the aim in a later pass. The same
// pass smooths the drawn position of remote players, turns their drawn aim,
// records the local players' aim angle and turns a body below the gib
// threshold into gib objects and blood; it runs with every back end.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;
struct TMonoSprite;

void DrawPlayer(int slot);
// A corpse: the owner's die sheet at the corpse's place, its animation
// frame, faded to alpha (0..255), facing the way the owner died.
void DrawCorpse(const TMonoSprite& corpse, const Tplayer& owner, int alpha);
void DrawPlayerWeapon(int slot);
void DrawCarriedFlag(int slot, double x, double y);
void SpawnPlayerGibs(const Tplayer& player);
void SpawnCorpseGibs(float x, float y);
// The same, at a point in the world's units.
void FxCorpseGibs(double x, double y);

// Byte angles of 255 steps per turn.
uint8_t AngleDiff(uint8_t a, uint8_t b);
uint8_t AngleDistance(uint8_t a, uint8_t b);
uint8_t WrapAngle(int64_t n);
void TurnAngleToward(uint8_t& angle, uint8_t target, int step);

// The drawn-position step of one remote player (public for tests).
void SmoothDrawnPosition(Tplayer& p);

}  // namespace vrl
