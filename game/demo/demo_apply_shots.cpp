// Playback of the records a client makes of its server's shots: projectile
// copies, the older shaft beam and the shaft's start, the ends of
// projectiles and lying items, rail trails and bullet impacts, through the
// routines that apply the server's messages. A shot's record keeps its
// angle with the fraction a message has not: it is passed beside the
// message.
#include "game/demo/demo_apply.h"
#include "game/protocol/record_twins.h"
#include "game/world/events/event_apply.h"
#include "game/world/map/map_grid.h"

namespace vrl {

void ApplyRecord(const FireRocketRecord& rec) { ApplyProjectileCopy(MessageOf(rec), rec.angle, EventFrom::kDemo); }
void ApplyRecord(const FireBfgRecord& rec) { ApplyProjectileCopy(MessageOf(rec), rec.angle, EventFrom::kDemo); }
void ApplyRecord(const FirePlasmaRecord& rec) { ApplyProjectileCopy(MessageOf(rec), rec.angle, EventFrom::kDemo); }
void ApplyRecord(const FirePlasmaOldRecord& rec) { ApplyProjectileCopy(MessageOf(rec), rec.angle, EventFrom::kDemo); }

bool ApplyRecord(const FireGrenadeRecord& rec) {
  if (MapInfo().DemoVersion < 3) return false;
  ApplyProjectileCopy(MessageOf(rec), rec.angle, EventFrom::kDemo);
  return true;
}
bool ApplyRecord(const FireGrenadeOldRecord& rec) {
  if (MapInfo().DemoVersion != 1) return false;
  ApplyProjectileCopy(MessageOf(rec), rec.angle, EventFrom::kDemo);
  return true;
}

void ApplyRecord(const FireShaftRecord& rec) {
  ApplyShaftBeam(MessageOf(rec), rec.angle, rec.object, EventFrom::kDemo);
}
void ApplyRecord(const ShaftStartRecord& rec) { ApplyShaftStart(MessageOf(rec), EventFrom::kDemo); }

void ApplyRecord(const ObjDestroyRecord& rec) { ApplyObjectEnd(MessageOf(rec), EventFrom::kDemo); }
void ApplyRecord(const RailTrailRecord& rec) { ApplyRailTrail(MessageOf(rec)); }
void ApplyRecord(const BulletImpactRecord& rec) { ApplyBulletImpact(MessageOf(rec)); }
void ApplyRecord(const BulletImpactExRecord& rec) { ApplyBulletImpactEx(MessageOf(rec)); }

}  // namespace vrl
