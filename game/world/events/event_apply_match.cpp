// The match's events that a client's server tells and a demo's playback
// reads: a finish of the trix arena's run, an overtime.
#include <string>

#include "game/world/events/event_apply.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/steps/area_objects.h"

namespace vrl {

void ApplyTrixFinish(const TrixFinishMsg& msg) {
  const Tplayer* p = PlayerById(msg.player);
  if (p == nullptr) return;
  ConsolePrint(p->name.Str() + " ^7^nfinished the level. Time: " + TrixFinishClock(msg.seconds) + "." +
               std::to_string(msg.frames));
}

void ApplyOvertime(uint8_t minutes, EventFrom from) {
  ConsolePrint("^1Overtime ^7+" + std::to_string(minutes) + " minutes");
  if (from == EventFrom::kDemo) {
    WorldToFrame().ShowOvertimeBanner(minutes);
    return;
  }
  WriteDemoRecord(OvertimeRecord{.minutes = minutes});
  WorldToFrame().ShowOvertimeBanner(-1);
}

}  // namespace vrl
