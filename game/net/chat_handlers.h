// Chat lines, the small sounds of a player that every machine plays, the
// teleport flashes and the warning that the server's plug-in took
// exclusive control: applied on arrival and, on a server, passed on to the
// others first (team chat to the sender's team mates only).
#pragma once
#include "game/protocol/protocol.h"

namespace vrl {

void RegisterChatHandlers();

}  // namespace vrl
