// What every game-event handler asks before it changes the world: who the
// message may speak for, which player it names, and a drop that leaves one
// trace line (with `ps` on) and nothing else.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "game/world/players/players.h"

namespace vrl {

// Server: a message that names a player is taken only from that player's
// own address and port (a client takes its server's word). False, traced,
// otherwise.
bool SenderSpeaksFor(uint16_t dxid, const std::string& address, uint16_t port);

// Messages either side sends: taken only in a network game (a local game,
// also one playing a demo, has no peers to hear), and on a server only
// from the named player's machine. False, traced, otherwise.
bool PeerSpeaksFor(uint16_t dxid, const std::string& address, uint16_t port);

// The whole message is dropped: the reason is traced; always false.
bool DropEvent(const std::string& address, uint16_t port, std::string_view reason);

// Which players a lookup by id accepts.
enum class Whose : uint8_t {
  Any,        // any player with the id
  Living,     // health 1 or more
  Own,        // steered on this machine (remote 0), alive
  RemoteOne,  // reached over the network (remote 1)
  OwnOne,     // steered on this machine (remote 0), alive or not
};
// The first occupied slot 0..7 whose player has the id and passes the
// condition (a slot that fails it is passed over); null when none.
Tplayer* EventPlayer(uint16_t dxid, Whose whose = Whose::Any);

}  // namespace vrl
