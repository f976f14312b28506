// A server's messages to one team: to every remote player of the team
// (team chat stays among team mates); the relay of a team mate's line
// passes over its speaker. Acknowledged or plain as the kind's row says
// (ports/event_out.h).
#pragma once
#include <cstdint>

#include "game/protocol/message_delivery.h"
#include "game/world/ports/event_out.h"

namespace vrl {

struct Tplayer;

namespace send_detail {
void ToTeam(uint8_t team, const Encoded& m, bool acknowledged, const Tplayer* except);
}  // namespace send_detail

template <RowChooses M>
void SendToTeam(uint8_t team, const M& msg) {
  const send_detail::Encoded m(msg);
  if (m.size) send_detail::ToTeam(team, m, SentReliable(msg, SendLeg::kFromServer), nullptr);
}
template <RowChooses M>
void RelayToTeam(uint8_t team, const M& msg, const Tplayer& speaker) {
  const send_detail::Encoded m(msg);
  if (m.size) send_detail::ToTeam(team, m, SentReliable(msg, SendLeg::kRelay), &speaker);
}

}  // namespace vrl
