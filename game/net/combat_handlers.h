// The player and combat messages where a server decides: vitals, damage
// and deaths, respawn requests and respawns, pushes, rewards, and names,
// models and teams. A client shows the server's result; a server takes a
// client's request only for that client's own player.
#pragma once
#include "game/protocol/protocol.h"

namespace vrl {

void RegisterCombatHandlers();

}  // namespace vrl
