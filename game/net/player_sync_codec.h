// The compact form of a player's movement state in the update messages:
// velocities packed into 16 bits, the aim angle in one byte, and the two
// updates built from a player.
#pragma once
#include <cstdint>

#include "game/protocol/fixed_layouts.h"
#include "game/world/players/player_state_bits.h"

namespace vrl {

struct Tplayer;

// The velocity is first held to -5..5 (the held value is written back),
// then stored as trunc((v + 5) * 6553.5). A non-finite velocity is sent
// (and kept) as 0.
uint16_t PackVelocity(double& v);
double UnpackVelocity(uint16_t stored);

// The aim angle's byte: below 0 the angle gets 360 added (written back);
// a value above 255 is sent as 255, a non-finite one as 0.
uint8_t PackAngle(double& angle);

// The state word and flags byte: StateBits, FlagsByte and ApplyStateBits
// (game/world/players/player_state_bits.h), which the demo's player-state record
// shares.

// The updates of a player (its velocities and angle are held as above).
FullUpdateMsg PackFullUpdate(Tplayer& p);
ShortUpdateMsg PackShortUpdate(Tplayer& p);

}  // namespace vrl
