// A player's state as the two packed fields of the update messages and the
// player-state record (game/protocol/player_state_bits.h), both ways.
#pragma once
#include <cstdint>

#include "game/protocol/player_state_bits.h"
#include "game/protocol/protocol.h"

namespace vrl {

struct Tplayer;

// Facing, death state and weapon as the state word.
uint16_t StateBits(const Tplayer& p);
// Weapon 8 (BFG), crouching and typing as the flags byte.
uint8_t FlagsByte(const Tplayer& p);
// Facing, death state, weapon, crouching and typing from the two fields;
// a field whose bits name none of its values leaves it as it is.
void ApplyStateBits(Tplayer& p, uint16_t bits, uint8_t flags);
// The player-state record of the player as it stands: position, motion,
// the two packed fields (packed once), the whole aim angle and the current
// weapon's ammunition (0 for the gauntlet).
PlayerStateRecord PlayerStateRecordOf(const Tplayer& p);

}  // namespace vrl
