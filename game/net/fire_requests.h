// A server's side of a client's shots: the fire requests (MMP_FIRE,
// MMP_FIRERAIL) and the starts of the continuous weapons (the gauntlet and
// the shaft). The server fires from its own state of the sending player:
// the weapon must be owned and loaded there, shots come no faster than the
// weapon reloads (with a little slack for the network's jitter), the
// origin must lie near the player and the angle is brought into 0..360.
#pragma once
#include <cstdint>
#include <string>

#include "game/protocol/protocol.h"
#include "game/world/players/players.h"

namespace vrl {

// Server: the request applied, or dropped with its reason traced.
void ServeFireRequest(const FireMsg& msg, bool rail, const std::string& address, uint16_t port);

// Shots are taken now: not after the match's end nor in the last three
// seconds of the warm-up (as for the server's own players).
bool ShotsTakenNow();

// How far a requested shot origin may lie from the player's launch point,
// in pixels on each axis; farther, the server's launch point is used.
inline constexpr double kOriginSlack = 64;
// How much earlier than its reload a shot may come (network jitter).
inline constexpr uint32_t kReloadSlackMs = 200;

// Whether the player may shoot the weapon now by its reload; when so, the
// reload starts. `now` is the frame's millisecond tick.
bool TakeReload(const Tplayer& p, int weapon, uint32_t now);
// Tests: every player's reload forgotten.
void ResetFireRequests();

}  // namespace vrl
