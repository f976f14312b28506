// The compact form of a player's movement state in the update messages:
// velocities packed into 16 bits, the aim angle in one byte, facing, death
// state and weapon as bits, and the two updates built from a player and
// read back into one.
#pragma once
#include <cstdint>

#include "game/protocol/fixed_layouts.h"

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

// Bits 0, 1, 3, 4: facing 0..3; bits 5..7: death state 0..2; bit 8 + w:
// weapon w for w = 0..7.
uint16_t StateBits(const Tplayer& p);
// 1: weapon 8 (BFG); 2: crouching; 8: typing.
uint8_t FlagsByte(const Tplayer& p);
// Facing, death state, weapon, crouching and typing from the two fields;
// a field whose bits name none of its values leaves it as it is.
void ApplyStateBits(Tplayer& p, uint16_t bits, uint8_t flags);
// Whether the bits report the player alive (death state 0).
inline bool ReportsAlive(uint16_t bits) { return (bits & 0x20u) != 0; }

// The updates of a player (its velocities and angle are held as above).
FullUpdateMsg PackFullUpdate(Tplayer& p);
ShortUpdateMsg PackShortUpdate(Tplayer& p);

}  // namespace vrl
