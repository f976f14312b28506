// What the map's hazard and jump-pad cells do to a player who touches them:
// jump pads throw the player up, lava burns, a death area kills. Water acts
// through the movement rules and the per-second drowning, not here.
#pragma once

namespace vrl {

struct Tplayer;

// Called by the player step for its own players and by the frame for a
// server's remote players.
void ApplyCellEffects(Tplayer& player);

}  // namespace vrl
