// The match's events that a client's server tells and a demo's playback
// reads: a finish of the trix arena's run.
#include <string>

#include "game/world/events/event_apply.h"
#include "game/world/map/area_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"

namespace vrl {

void ApplyTrixFinish(const TrixFinishMsg& msg) {
  const Tplayer* p = PlayerById(msg.player);
  if (p == nullptr) return;
  ConsolePrint(p->name.Str() + " ^7^nfinished the level. Time: " + TrixFinishClock(msg.seconds) + "." +
               std::to_string(msg.frames));
}

}  // namespace vrl
