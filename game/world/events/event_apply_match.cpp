// The match's events that a client's server tells and a demo's playback
// reads: a finish of the trix arena's run, an overtime, the end.
#include <string>

#include "game/world/events/event_apply.h"
#include "game/world/match/match_end.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/steps/area_objects.h"

namespace vrl {

namespace {

// Objects that stay on screen after the end: effects, not things in play.
bool OutlivesTheEnd(const TMonoSprite& o) {
  for (const char* kind : {"flash", "gib", "blood", "shots", "shots2", "smoke", "machine", "rail"})
    if (o.objname == kind) return true;
  return false;
}

}  // namespace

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

void ApplyMatchEnd(uint8_t reason, EventFrom from) {
  EndMatch(reason);
  if (from == EventFrom::kServer) return;
  // A playback is never a client: EndMatch printed no reason line.
  if (const char* line = EndReasonLine(reason)) ConsolePrint(line);
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite* o = GameObject(i);
    if (o->dead != kObjFree && !OutlivesTheEnd(*o)) o->dead = kObjFree;
  }
  for (int s = 0; s < kMaxPlayers; ++s)
    if (Tplayer* p = Player(s)) p->gauntletframe = 0;
}

}  // namespace vrl
