// The weapon and shot messages: a client's fire requests and the starts
// and stops of the continuous weapons (relayed by a server), and what a
// server announces of the shots it made: projectiles, rail trails, shaft
// beams, impacts and the ends of projectiles. A client never makes a shot
// itself; the copies it keeps fly on their own until the server ends them.
#pragma once
#include <cstdint>

#include "game/protocol/protocol.h"

namespace vrl {

void RegisterShotHandlers();

// What a client and a demo's playback apply alike (playback with the
// records' twins of the messages).
// A rail trail: the fading trail, the mark at its end and its sound.
void ApplyRailTrail(const RailTrailMsg& msg);
// The end of the first live object with the id (id 0 names none): a rocket
// or grenade explodes at (x, y), a plasma ball vanishes in rings. In
// playback a dying object counts too, an explosion pushes the corpses near
// it, and any other object starts dying at (x, y).
void ApplyObjectEnd(uint16_t id, int16_t x, int16_t y);
// Bullet and shotgun impacts: the puff, and the shot's sound at the shooter.
void ApplyBulletImpact(const BulletImpactMsg& msg);
void ApplyBulletImpactEx(const BulletImpactExMsg& msg);

}  // namespace vrl
