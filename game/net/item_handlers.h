// The handlers of the item and object messages a client receives from its
// server: item cells taken and back, buttons and doors, a powerup about to
// come back, and the weapons and powerups dead players leave lying.
#pragma once
#include "game/protocol/protocol.h"

namespace vrl {

void RegisterItemHandlers();

// What a client and a demo's playback apply alike. A dropped weapon or
// powerup taken by the player with the id: given (nothing is given while a
// demo plays), the object freed, the pick-up passed on.
void ApplyWeaponTaken(const WeaponTakenMsg& msg);
void ApplyPowerupTaken(const PowerupTakenMsg& msg);
// A dropped weapon or powerup at rest where its sender says.
void ApplyItemRest(const ItemRestMsg& msg);

}  // namespace vrl
