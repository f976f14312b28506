// The handlers of the capture-the-flag and domination messages a client
// receives from its server: flags taken, captured, dropped, picked up,
// moved and returned; what a joining client is told of flags, carriers and
// scores; domination points and scores.
#pragma once
#include "game/protocol/protocol.h"

namespace vrl {

void RegisterFlagHandlers();

// What a client and a demo's playback apply alike (ids and cells that name
// nothing here change nothing): a flag taken from its base, a capture (the
// other flag home; the deciding side scores), a lying flag picked up, moved
// or returned home.
void ApplyFlagTaken(const FlagTakenMsg& msg);
void ApplyFlagCapture(const FlagCaptureMsg& msg);
void ApplyFlagPickup(const FlagPickupMsg& msg);
void ApplyFlagMove(const FlagMoveMsg& msg);
void ApplyFlagReturn(const FlagReturnMsg& msg);

}  // namespace vrl
