// The links between the frame and the game world that make a match run:
// the player step, the combat routines, object ids and the restart hooks
// go into the world's tables, and each game frame hands the devices' state
// and the frame's flags to the player step.
#pragma once

namespace vrl {

// Installs the world routines the frame loop and the player step call.
void InstallGameWiring();

// One game frame's input for the player step: the keys, mouse buttons,
// movement and wheel of this poll, the frame time and the flags that
// freeze the local players' input (console, chat, game menu).
void ReadPlayerControls();

}  // namespace vrl
