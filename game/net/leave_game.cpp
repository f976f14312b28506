/*
 * Chooses the parting message by network role and later clears the membership state; LeaveGame
 * reads the role and the local player id, so it must run while both still stand.
 */
#include "game/net/leave_game.h"

#include "game/net/connect.h"
#include "game/net/membership.h"
#include "game/net/net_state.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

void LeaveGame() {
  switch (NetworkRole()) {
    case NetRole::kServer:
      SendToAll(HostLeftMsg{});
      break;
    case NetRole::kClient:
      if (Vars().spectator) {
        SpectatorLeaveMsg msg;
        msg.name.Assign(Vars().name.View());
        SendToHost(msg);
      } else if (const uint16_t id = LocalPlayerId(); id != 0) {
        // Id 0 is no player, so a client that has no slot yet leaves without a message.
        SendToHost(PlayerLeftMsg{.player = id});
      }
      break;
    default:
      break;
  }
  NewClientId();
}

void EndMembership() {
  auto& net = Net();
  net.Spectators.clear();
  ControlFrame().AwaitingGameState = 0;
  net.ConnectPending = 0;
  ClearDroppedPlayers();
}

}  // namespace vrl
