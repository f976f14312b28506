// The handlers of the item and object messages a client receives from its
// server: item cells taken and back, buttons and doors, a powerup about to
// come back, and the weapons and powerups dead players leave lying.
#pragma once
#include "game/protocol/protocol.h"

namespace vrl {

void RegisterItemHandlers();

}  // namespace vrl
