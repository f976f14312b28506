// The weapon and shot messages: a client's fire requests and the starts
// and stops of the continuous weapons (relayed by a server), and what a
// server announces of the shots it made: projectiles, rail trails, shaft
// beams, impacts and the ends of projectiles. A client never makes a shot
// itself; the copies it keeps fly on their own until the server ends them.
#pragma once
#include <cstdint>

#include "game/protocol/protocol.h"

namespace vrl {

void RegisterShotHandlers();

}  // namespace vrl
