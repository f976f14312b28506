// Whose reliable bundles a program acknowledges. An acknowledgement tells
// the sender that this program receives at its address and port, so it is
// given only to a peer this program plays with or one asking to join it:
//   a client: its server, joined or being joined (the server's address
//     and port, and while a connect is pending the port the connect
//     named, from which the join answer may come);
//   a server: its remote players and its spectators, each at the address
//     and port it joined from, and a stranger only for a bundle that asks
//     to join (it holds a join request, a player's join or a spectator's
//     join);
//   a local game, a game in its menu and a demo's playback: nobody.
// A bundle from anyone else is dropped unacknowledged and undelivered, so
// no running program vouches for a join it never made. A stranger's
// bundle that asks to join is told apart from a peer's: its mark of
// delivery is kept apart from the peers' marks (reliable_delivery.h), so
// that no flood of joins can take the peers' places.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrl {

// Who sent a reliable bundle, as acknowledging it goes.
enum class BundleSender {
  kNobody,    // neither acknowledged nor delivered
  kPeer,      // a peer of the session
  kStranger,  // no peer, but the bundle asks to join
};

// Who sent the reliable bundle d[0..size) from address:port, in this
// program's present role.
BundleSender BundleSenderOf(const uint8_t* d, size_t size, const std::string& address, uint16_t port);

}  // namespace vrl
