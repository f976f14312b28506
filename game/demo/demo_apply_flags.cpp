// Playback of the capture-the-flag records through the routines that apply
// the server's flag messages on a client.
#include "game/demo/demo_apply.h"
#include "game/protocol/record_twins.h"
#include "game/world/events/event_apply.h"

namespace vrl {

void ApplyRecord(const FlagTakenRecord& rec) { ApplyFlagTaken(MessageOf(rec)); }

void ApplyRecord(const FlagCaptureRecord& rec) { ApplyFlagCapture(rec); }
void ApplyRecord(const FlagDropRecord& rec) { ApplyFlagDrop(rec, EventFrom::kDemo); }
void ApplyRecord(const FlagObjectRecord& rec) { ApplyFlagDrop(rec, EventFrom::kDemo); }
void ApplyRecord(const FlagPickupRecord& rec) { ApplyFlagPickup(rec); }
void ApplyRecord(const FlagMoveRecord& rec) { ApplyFlagMove(rec); }

void ApplyRecord(const FlagReturnRecord& rec) { ApplyFlagReturn(MessageOf(rec)); }

}  // namespace vrl
