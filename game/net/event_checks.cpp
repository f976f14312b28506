/*
 * Gives event handlers their checks on who sent a message and which player it names. The sender
 * checks end in DropEvent, whose constant false lets a caller trace and refuse in one return
 * statement. EventPlayer then turns the id into a player, or into null.
 */
#include "game/net/event_checks.h"

#include "game/net/membership.h"
#include "game/net/message_dispatch.h"
#include "game/world/state/match_state.h"

namespace vrl {

bool SenderSpeaksFor(uint16_t dxid, const std::string& address, uint16_t port) {
  if (SenderMayNamePlayer(dxid, address, port)) return true;
  return DropEvent(address, port, "names a player that is not the sender's");
}

bool PeerSpeaksFor(uint16_t dxid, const std::string& address, uint16_t port) {
  if (NetworkRole() == NetRole::kLocal) return DropEvent(address, port, "not in a network game");
  return SenderSpeaksFor(dxid, address, port);
}

bool DropEvent(const std::string& address, uint16_t port, std::string_view reason) {
  TraceDrop(address, port, reason);
  return false;
}

Tplayer* EventPlayer(uint16_t dxid, Whose whose) {
  if (whose == Whose::Any) return PlayerById(dxid);
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (p == nullptr || p->dxid != dxid) continue;
    switch (whose) {
      case Whose::Any:  // answered above
      case Whose::Living:
        // Only health counts here; a caller that also needs `dead` to be 0 tests it itself, as
        // ServeFireRequest does.
        if (p->health >= 1) return p;
        break;
      case Whose::Own:
        if (p->remote == 0 && p->health >= 1 && p->dead == 0) return p;
        break;
      case Whose::RemoteOne:
        if (p->remote == 1) return p;
        break;
      case Whose::OwnOne:
        if (p->remote == 0) return p;
        break;
    }
  }
  // A failed condition above breaks out of the switch, not the loop, so this is reached only after
  // every slot was tried.
  return nullptr;
}

}  // namespace vrl
