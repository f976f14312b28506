// Player-state synchronisation, the receiving side: full and short updates
// and bundles applied to the remote players they name, a client's request
// for a player it does not know, and a client's correction of its own
// player's death.
//
// Nothing from the wire is trusted: an update whose position is not finite
// or lies outside the loaded map is dropped whole, a bundle with any such
// entry or whose count does not match its entries is dropped whole, and on
// a server an update acts only when it comes from the address and port of
// the player it names.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/protocol/fixed_layouts.h"
#include "game/protocol/variable_messages.h"

namespace vrl {

// Apply one update to the remote player with its id (the dispatcher's
// callers pass no_side_effects false; true leaves out the dead-state
// correction and the info request). While a demo is recorded the player's
// state record follows. The position must have been checked.
void ApplyFullUpdate(const FullUpdateMsg& m, bool no_side_effects);
void ApplyShortUpdate(const ShortUpdateMsg& m, bool no_side_effects);
// A checked bundle's entries, in order.
void UnpackUpdateBundle(const UpdateBundleMsg& m);

// Whether a position received lies inside the loaded map.
bool PositionInsideMap(float x, float y);
// Whether every entry's position lies inside the map and the count byte
// names exactly the entries the message carries, with no bytes after them.
bool BundleAcceptable(const UpdateBundleMsg& m);

// The dispatcher's handlers of MMP_FULLUPDATE, MMP_SHORTUPDATE,
// MMP_UPDATEBUNDLE, MMP_PLAYERINFOREQUEST and MMP_DEADSYNC.
void RegisterPlayerSyncHandlers();

}  // namespace vrl
