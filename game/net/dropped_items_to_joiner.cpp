/*
 * Brings one newcomer up to date by walking the object pool once and handing each live flag,
 * weapon or powerup to the sender for its kind; the state that belongs to the game type as a whole
 * follows after the objects.
 */
#include "game/net/dropped_items_to_joiner.h"

#include "game/world/items/dropped_items.h"
#include "game/world/match/domination.h"
#include "game/world/match/flag_copies.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/game_objects.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

void SendDroppedItemsTo(const std::string& address, uint16_t port) {
  if (NetworkRole() != NetRole::kServer) return;
  for (int i = 0; i < kMaxObjects; ++i) {
    const TMonoSprite& o = *GameObject(i);
    // Tested before the name, so an object that is no longer live is not announced, whatever it is
    // called.
    if (o.dead != kObjLive) continue;
    if (o.objname == "flag") SendFlagDropTo(address, port, o);
    else if (o.objname == "weapon") SendWeaponDropTo(address, port, o);
    else if (o.objname == "powerup") SendPowerupDropTo(address, port, o);
  }
  if (Vars().gametype == GT_DOMINATION) SendDomPoints();
}

void SendLyingStateTo(const std::string& address, uint16_t port) {
  SendDroppedItemsTo(address, port);
  if (Vars().gametype == GT_CTF) SendCtfStateTo(address, port);
}

}  // namespace vrl
