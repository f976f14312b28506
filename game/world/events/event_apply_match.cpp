// The match's events that a client's server tells and a demo's playback
// reads: the warm-up countdown and the match clock, the start, the time
// warnings, a finish of the trix arena's run, an overtime, the end.
#include <string>

#include "game/protocol/record_twins.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/match/match_end.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/client_warmup.h"
#include "game/world/state/match_state.h"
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

void ApplyCountdown(const CountdownMsg& msg) {
  WriteDemoRecord(RecordOf(msg));
  auto& countdown = ClientWarmup().WarmupCountdown;
  if (msg.on != 1) {
    countdown = 0;
    MatchEnd().MatchEndSeconds = msg.value;
    MatchFlow().ServerClock = msg.value;
    return;
  }
  countdown = msg.value == 0 ? 1 : msg.value;
  static constexpr int kAnnounced[4] = {0, SND_ONE, SND_TWO, SND_THREE};
  if (countdown <= 3) PlaySoundAt(kAnnounced[countdown], 0, 0);
}

bool ApplyMatchStart() {
  auto& countdown = ClientWarmup().WarmupCountdown;
  if (Match().warmupleft == 0 && countdown == 0) return false;
  PlaySoundAt(SND_FIGHT, 0, 0);
  Match().warmupleft = 0;
  countdown = 0;
  MatchFlow().ServerClock = 0;  // the server's clock has started over with the match
  ResetMapState();
  WriteDemoRecord(MatchStartRecord{});
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    ResetPlayerForSpawn(*p);
    ClearPlayerStats(*p);
    p->dead = 0;
    p->aim = 0;
    p->health = 125;
    p->armor = 0;
    p->frags = 0;
    p->weapon = WPN_MACHINEGUN;
  }
  return true;
}

void ApplyTimeWarning(const TimeWarningMsg& msg) {
  WriteDemoRecord(TimeWarningRecord{msg});
  static constexpr int kSounds[3] = {SND_5_MIN, SND_1_MIN, SND_SUDDEN_DEATH};
  if (msg.warning > 2) return;
  PlaySoundAt(kSounds[msg.warning], 0, 0);
  if (msg.warning != 2) return;
  MatchFlow().SuddenDeath = 1;
  MatchFlow().gamesudden = 200;
}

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
