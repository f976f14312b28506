/*
 * Sends one encoded message to each remote player of a team, slot by slot, and does nothing unless
 * this machine is the server.
 */
#include "game/world/players/team_send.h"

#include "game/world/players/players.h"
#include "game/world/ports/net_port.h"
#include "game/world/state/match_state.h"

namespace vrl::send_detail {

void ToTeam(uint8_t team, const Encoded& m, bool acknowledged, const Tplayer* except) {
  if (NetworkRole() != NetRole::kServer) return;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    // The null test must come first, since later ones read through p; a null except skips nobody.
    if (p == nullptr || p == except || !p->remote || p->team != team) continue;
    NetPort().SendToPlayer(*p, m.bytes, m.size, acknowledged);
  }
}

}  // namespace vrl::send_detail
