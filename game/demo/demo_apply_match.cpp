// Playback of the records about the match: its clock and restarts, its
// end, the warm-up, the time alerts, the team scores and the camera.
#include <string>

#include "game/demo/demo_apply.h"
#include "game/frame/match_flow.h"
#include "game/protocol/record_twins.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/ctf.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"
#include "game/world/steps/area_objects.h"

namespace vrl {

namespace {

// Counts by testing each slot, since occupied slots need not be next to each other. The comparison
// adds 1 or 0.
int CountPlayers() {
  int n = 0;
  for (int s = 0; s < kMaxPlayers; ++s) n += Player(s) != nullptr;
  return n;
}

// Two players on a one-screen map share it: the first followed, the
// second on the other bar.
void SplitOneScreen() {
  auto& flow = MatchFlow();
  if (!MapIsOneScreen() || CountPlayers() != 2) return;
  // Steps in when both bars follow the same slot, and then picks slots 0 and 1. Two different
  // slots, such as 1 and 0, are left as they are.
  if (flow.FollowedPlayer == flow.StatusBar2Player) {
    flow.FollowedPlayer = 0;
    flow.StatusBar2Player = 1;
  }
}

// The map as it stood at the start: items, objects, doors and buttons.
void ResetRecordedMap() {
  ResetMapState();
  for (int s = 0; s < kMaxPlayers; ++s)
    if (Tplayer* p = Player(s)) {
      ClearPlayerStats(*p);
      // The powerup counters are zeroed here by hand, next to the statistics, so that no powerup
      // from before the restart carries over.
      p->quad = p->regen = p->battle = p->fly = p->haste = p->invis = 0;
    }
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite* o = GameObject(i);
    // Objects are freed by writing the state directly, with no ending of their own such as an
    // explosion. Flashes are spared.
    if (o->dead != kObjFree && o->objname != "flash") o->dead = kObjFree;
  }
  auto& so = SpecialObjs();
  // SpecialObjectMax is the last index in use, hence "<="; the second test keeps the index inside
  // the array whatever that value is.
  for (int slot = 0; slot <= so.SpecialObjectMax && slot < kSpecialObjectSlots; ++slot) {
    TSpecialObject& o = so.SpecialObjects[slot];
    if (o.active != 1) continue;
    if (o.objtype == SOBJ_BUTTON) o.targetname = o.lenght = 0;
    if (o.objtype == SOBJ_DOOR) {
      // A door's start value depends on its orientation: orient 0 or 1 gives target 1, and a
      // higher orient gives 0.
      o.target = o.orient <= 1 ? 1 : 0;
      o.nowanim = o.dir = 0;
    }
    if (o.objtype == SOBJ_TRIGGER) o.targetname = 0;
  }
}

}  // namespace

// Chooses the views from the number of players, so it has to run after the new player is
// registered. Three or more players, or two on a larger map, hide the second bar; two on a
// one-screen map show it. With no players the shown flag stays as it was.
void DemoPickCamera() {
  auto& flow = MatchFlow();
  if (flow.FollowedPlayer == 0) flow.StatusBar2Player = 1;
  if (flow.FollowedPlayer == 1) flow.StatusBar2Player = 0;
  const int n = CountPlayers();
  if (n >= 3) flow.StatusBar2Shown = 0;
  if (n == 1) {
    flow.StatusBar2Shown = 0;
    if (Player(flow.FollowedPlayer) == nullptr) flow.FollowedPlayer = 1;
  }
  if (n != 2) return;
  if (!MapIsOneScreen()) {
    flow.StatusBar2Shown = 0;
    return;
  }
  flow.StatusBar2Shown = 1;
  // This replaces the slot chosen at the top. If slot 1 is followed, both bars now name slot 1,
  // and SplitOneScreen resolves that to 0 followed and 1 on the second bar. If slot 0 is followed,
  // the pair is already 0 and 1.
  flow.StatusBar2Player = 1;
  SplitOneScreen();
}

void ApplyRecord(const MapRestartRecord& rec) {
  auto& flow = MatchFlow();
  flow.GameFrames = rec.frames;
  flow.GameSeconds = rec.seconds;
  Match().warmupleft = rec.warmup_left;
  // A record with all three values at zero stands for a fresh start and resets the map as well.
  // With frames 0, seconds 0 and warmup_left 5, just the clock and the warm-up are set.
  if (rec.frames == 0 && rec.seconds == 0 && rec.warmup_left == 0) ResetRecordedMap();
}

void ApplyRecord(const GameEndRecord& rec) { ApplyMatchEnd(rec.reason, EventFrom::kDemo); }

void ApplyRecord(const WarmupRecord& rec) { Match().warmupleft = rec.warmup_left; }

void ApplyRecord(const TimeAlertRecord& rec) {
  static constexpr int kSounds[4] = {0, SND_5_MIN, SND_1_MIN, SND_SUDDEN_DEATH};
  // The table has four entries, so alert must be 0 to 3 by the time it gets here. Alert 3 plays
  // the sudden death sound and also starts the gamesudden counter at 200.
  PlaySoundAt(kSounds[rec.alert], 0, 0);
  if (rec.alert == 3) MatchFlow().gamesudden = 200;
}

void ApplyRecord(const TrixFinishRecord& rec) {
  const auto& flow = MatchFlow();
  // The finish time is taken from the playback clock, so GameFrames and GameSeconds must be up to
  // date when this record is applied.
  ApplyTrixFinish(MessageOf(rec, flow.GameFrames, flow.GameSeconds));
}

void ApplyRecord(const OvertimeRecord& rec) { ApplyOvertime(rec.minutes, EventFrom::kDemo); }

void ApplyRecord(const RecordInfoRecord& rec) {
  auto& flow = MatchFlow();
  flow.DemoRecordedRole = rec.role;
  flow.FollowedPlayer = static_cast<uint8_t>(rec.followed);
  // If the recorded slot is empty, the first occupied one is followed instead. With no players at
  // all the recorded slot stays.
  if (Player(flow.FollowedPlayer) == nullptr)
    for (int s = 0; s < kMaxPlayers; ++s)
      if (Player(s) != nullptr) {
        flow.FollowedPlayer = static_cast<uint8_t>(s);
        break;
      }
  // Runs last because it compares the followed slot, which the search above may just have changed.
  SplitOneScreen();
}

void ApplyRecord(const CtfStateRecord& rec) { ApplyCtfState(rec); }
void ApplyRecord(const CtfScoreRecord& rec) { ApplyCtfScore(rec); }

void ApplyRecord(const DomScoreRecord& rec) {
  ApplyDomScore(DomScoreMsg{.red_points = rec.red_points, .blue_points = rec.blue_points}, EventFrom::kDemo);
}

void ApplyRecord(const CountdownRecord& rec) { ApplyCountdown(MessageOf(rec)); }
void ApplyRecord(const MatchStartRecord&) { ApplyMatchStart(); }
void ApplyRecord(const TimeWarningRecord& rec) { ApplyTimeWarning(rec); }

}  // namespace vrl
