// Playback of the records a client makes of its server's shots: the ends
// of projectiles and lying items, rail trails and bullet impacts, through
// the routines that apply the server's messages.
#include "game/demo/demo_apply.h"
#include "game/protocol/record_twins.h"
#include "game/world/events/event_apply.h"

namespace vrl {

void ApplyRecord(const ObjDestroyRecord& rec) { ApplyObjectEnd(MessageOf(rec), EventFrom::kDemo); }
void ApplyRecord(const RailTrailRecord& rec) { ApplyRailTrail(MessageOf(rec)); }
void ApplyRecord(const BulletImpactRecord& rec) { ApplyBulletImpact(MessageOf(rec)); }
void ApplyRecord(const BulletImpactExRecord& rec) { ApplyBulletImpactEx(MessageOf(rec)); }

}  // namespace vrl
