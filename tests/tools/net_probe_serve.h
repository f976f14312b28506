// The probe standing in for a server: it waits for a client's join
// request, accepts it (naming a map by file name and checksum, game type
// deathmatch) and, once the client asks for its player, tells it of that
// player, so that the client is in the match. What the probe sends after
// that reaches a client that takes it for its server's.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "net_probe_udp.h"
#include "net_probe_wire.h"

namespace netkit {

struct ServePlan {
  bool on = false;
  std::string map;        // file name without path and extension
  uint32_t map_crc = 0;   // the map's checksum, as the game counts it
  uint16_t player = 0;    // the id the client's own player gets
  uint16_t x = 0, y = 0;  // and his position in pixels
};

// "MAP:CRC:ID:X:Y", CRC in 8 hex digits, the others decimal.
bool ParseServePlan(const std::string& text, ServePlan& plan);

// The answer that accepts a join, and the client's own player's info.
Bytes JoinAnswerMessage(const ServePlan& plan);
Bytes OwnPlayerInfoMessage(const ServePlan& plan, uint16_t token, const Bytes& name_and_model, const Endpoint& client);

// Serves the join of `client` on `port`: acknowledges its acknowledged
// bundles, answers its join request and its new player. False (with a
// line through `out`) when the client was not in the match by the deadline.
bool ServeJoin(UdpPort& port, const Endpoint& client, const ServePlan& plan, int64_t deadline,
               const std::function<void(const std::string&)>& out);

}  // namespace netkit
