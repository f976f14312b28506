#include "game/world/players/team_send.h"

#include "game/world/players/players.h"
#include "game/world/ports/net_port.h"
#include "game/world/state/match_state.h"

namespace vrl {

void SendToTeam(uint8_t team, const uint8_t* data, size_t size, bool acknowledged, const Tplayer* except) {
  if (NetworkRole() != NetRole::kServer) return;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr || p == except || !p->remote || p->team != team) continue;
    NetPort().SendToPlayer(*p, data, size, acknowledged);
  }
}

}  // namespace vrl
