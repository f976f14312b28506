// The capture-the-flag and domination events a client is told by its
// server and a playback reads from the demo: flags taken, captured,
// dropped, picked up, moved and returned, and the domination scores.
#include "common/map_file.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/ctf.h"
#include "game/world/match/domination.h"
#include "game/world/match/flag_copies.h"
#include "game/world/objects/game_objects.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// A lying flag is copied where this machine does not decide: on a client
// from its server's word, in playback from the record.
bool CopiesFlags(EventFrom from) {
  return from == EventFrom::kDemo ? Match().DemoPlaying != 0 : NetworkRole() == NetRole::kClient;
}

}  // namespace

void ApplyFlagTaken(const FlagTakenMsg& msg) {
  TMapCell* base = MapCell(msg.column, msg.row);
  Tplayer* p = PlayerById(msg.player);
  if (p == nullptr || base == nullptr || (base->code != BRICK_BLUE_FLAG && base->code != BRICK_RED_FLAG)) return;
  p->flagcarrier = 1;
  PlaySoundAt(SND_FLAGTK, 0, 0);
  base->state = 1;
  PrintCtfMessage(msg.player, "taken");
  BroadcastFlagTaken(msg.column, msg.row, msg.player);
}

void ApplyFlagCapture(const FlagCaptureMsg& msg) {
  Tplayer* p = PlayerById(msg.player);
  if (p == nullptr) return;
  p->flagcarrier = 0;
  PlaySoundAt(SND_FLAGCAP, 0, 0);
  ReturnFlagHome(p->team != 0 ? 0 : 1);
  PrintCtfMessage(msg.player, "captu");
  WriteDemoRecord(FlagCaptureRecord{msg});
}

// The copy is passed on (recorded while a client records; a playback
// records nothing).
void ApplyFlagDrop(const FlagDropMsg& msg, EventFrom from) {
  if (!CopiesFlags(from)) return;
  if (const TMonoSprite* o = CopyDroppedFlag(msg)) BroadcastFlagDrop(*o);
}

void ApplyFlagDrop(const FlagObjectMsg& msg, EventFrom from) {
  if (!CopiesFlags(from)) return;
  if (const TMonoSprite* o = CopyLyingFlag(msg)) DemoWriteFlagObject(*o);
}

void ApplyFlagPickup(const FlagPickupMsg& msg) {
  Tplayer* p = PlayerById(msg.player);
  TMonoSprite* flag = p != nullptr ? LiveObjectWithId(msg.object, "flag") : nullptr;
  if (flag == nullptr) return;
  p->flagcarrier = 1;
  PrintCtfMessage(msg.player, "taken");
  flag->dead = kObjFree;
  PlaySoundAt(SND_FLAGTK, 0, 0);
  BroadcastFlagPickup(*flag, *p);
}

void ApplyFlagMove(const FlagMoveMsg& msg) {
  TMonoSprite* flag = LiveObjectWithId(msg.object, "flag");
  if (flag == nullptr) return;
  flag->x = msg.x;
  flag->y = msg.y;
  flag->dx = 0;
  flag->dy = 0;
  BroadcastFlagMove(*flag);
}

void ApplyFlagReturn(const FlagReturnMsg& msg) {
  TMonoSprite* flag = LiveObjectWithId(msg.object, "flag");
  if (flag == nullptr) return;
  flag->dead = kObjFree;
  ReturnFlagHome(msg.team);
  PrintCtfMessage(msg.team, "retur");
  PlaySoundAt(SND_FLAGRET, 0, 0);
  BroadcastFlagReturn(msg.object, msg.team);
}

void ApplyDomScore(const DomScoreMsg& msg, EventFrom from) {
  const int unit = from == EventFrom::kServer ? 3 : 1;
  MatchFlow().TeamScores[0] = static_cast<int16_t>(unit * msg.red_points);
  MatchFlow().TeamScores[1] = static_cast<int16_t>(unit * msg.blue_points);
  DemoWriteDomScores();
}

}  // namespace vrl
