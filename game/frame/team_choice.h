// The team choice overlay of a team game ("Select team": AUTO, RED, BLUE),
// chosen with Up, Down and Enter (the program shell's key router). The
// match start opens it with a count above 1 (ControlFrame().TeamMenuShown);
// each frame lowers the count until it reaches 1, where the overlay stays
// open and the keys work until a team is joined.
#pragma once

namespace vrl {

// Draws the overlay (only while the in-game menu is closed) and steps its
// count; runs once per game frame with the overlays.
void TeamChoiceFrame();

}  // namespace vrl
