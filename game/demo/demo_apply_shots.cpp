// Playback of the records a client makes of its server's shots: the ends
// of projectiles and lying items, rail trails and bullet impacts, through
// the routines that apply the server's messages.
#include "game/demo/demo_apply.h"
#include "game/world/events/event_apply.h"

namespace vrl {

void ApplyRecord(const ObjDestroyRecord& rec) {
  ApplyObjectEnd(ObjDestroyMsg{.object = rec.object, .x = rec.x, .y = rec.y}, EventFrom::kDemo);
}

void ApplyRecord(const RailTrailRecord& rec) {
  ApplyRailTrail(RailTrailMsg{.colour = rec.colour,
                              .start_x = rec.start_x,
                              .shooter_x = rec.sound_x,
                              .shooter_y = rec.sound_y,
                              .start_y = rec.start_y,
                              .end_x = rec.end_x,
                              .end_y = rec.end_y});
}

void ApplyRecord(const BulletImpactRecord& rec) {
  ApplyBulletImpact(BulletImpactMsg{
      .weapon = rec.weapon, .x = rec.x, .shooter_x = rec.shooter_x, .shooter_y = rec.shooter_y, .y = rec.y});
}

void ApplyRecord(const BulletImpactExRecord& rec) {
  ApplyBulletImpactEx(BulletImpactExMsg{.weapon = rec.weapon, .x = rec.x, .y = rec.y, .shooter = rec.shooter});
}

}  // namespace vrl
