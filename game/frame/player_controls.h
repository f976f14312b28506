// Each game frame hands the devices' state and the frame's flags to the
// player step (player_io.h).
#pragma once

namespace vrl {

// One game frame's input for the player step: the keys, mouse buttons,
// movement and wheel of this poll, the frame time and the flags that
// freeze the local players' input (console, chat, game menu).
void ReadPlayerControls();

}  // namespace vrl
