// Hit-scan shots: the machine gun, shotgun, railgun, gauntlet and shaft
// beams are traced pixel by pixel from their start along their angle until
// a wall, a player or their reach stops them.
#pragma once
#include "game/world/map/shootables.h"

namespace vrl {

struct TMonoSprite;

// Upper bound of the steps of one trace. A trace ends at the map's border
// long before (the grid is at most 251 x 251 cells); the bound only keeps a
// broken position from tracing on.
constexpr int kMaxTraceSteps = 12000;

void HitscanThink(TMonoSprite& obj);
bool HitscanHitPlayer(TMonoSprite& obj);
bool ObjectHitsPlayer(const TMonoSprite& obj);

// Pressing buttons and door triggers is a world event: only the local game
// and the server decide it, and never while a demo plays. Every flying shot
// and every step of a trace asks, nearly always far from every button and
// trigger, so that answer is found inline first.
void ShootButtonIfDecided(int x, int y);
bool ShootDoorTriggerIfDecided(int x, int y);
inline bool ShootButtonAt(int x, int y) {
  if (!MissesEveryButton(x, y)) ShootButtonIfDecided(x, y);
  return false;
}
inline bool ShootDoorTriggerAt(int x, int y) {
  return !MissesEveryDoorTrigger(x, y) && ShootDoorTriggerIfDecided(x, y);
}

}  // namespace vrl
