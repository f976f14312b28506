// A server's messages to one team: to every remote player of the team (team
// chat stays among team mates), passing over `except` (the player whose
// message is relayed).
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/protocol/protocol.h"

namespace vrl {

struct Tplayer;

void SendToTeam(uint8_t team, const uint8_t* data, size_t size, bool acknowledged, const Tplayer* except = nullptr);

// The same for a message struct.
template <class M>
void SendToTeam(uint8_t team, const M& msg, bool acknowledged, const Tplayer* except = nullptr) {
  uint8_t buf[kMaxMessageBytes];
  if (const size_t n = EncodeMessage(msg, buf)) SendToTeam(team, buf, n, acknowledged, except);
}

}  // namespace vrl
