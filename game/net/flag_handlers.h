// The handlers of the capture-the-flag and domination messages a client
// receives from its server: flags taken, captured, dropped, picked up,
// moved and returned; what a joining client is told of flags, carriers and
// scores; domination points and scores.
#pragma once
#include "game/protocol/protocol.h"

namespace vrl {

void RegisterFlagHandlers();

}  // namespace vrl
