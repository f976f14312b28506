#include "game/net/flag_handlers.h"

#include "common/map_file.h"
#include "game/net/message_dispatch.h"
#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/ctf.h"
#include "game/world/match/domination.h"
#include "game/world/match/flag_copies.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"

namespace vrl {

namespace {

void SetScores(uint16_t red, uint16_t blue) {
  MatchFlow().TeamScores[0] = static_cast<int16_t>(red);
  MatchFlow().TeamScores[1] = static_cast<int16_t>(blue);
}

void OnFlagTaken(const FlagTakenMsg& msg, const Sender&) { ApplyFlagTaken(msg); }

void OnFlagCapture(const FlagCaptureMsg& msg, const Sender&) { ApplyFlagCapture(msg); }

template <class M>
void OnFlagDrop(const M& msg, const Sender&) {
  ReceiveFlagDrop(msg);
}

void OnFlagPickup(const FlagPickupMsg& msg, const Sender&) { ApplyFlagPickup(msg); }

void OnFlagMove(const FlagMoveMsg& msg, const Sender&) { ApplyFlagMove(msg); }

void OnFlagReturn(const FlagReturnMsg& msg, const Sender&) { ApplyFlagReturn(msg); }

void OnCtfState(const CtfStateMsg& msg, const Sender&) { ApplyCtfState(msg); }
void OnCtfScore(const CtfScoreMsg& msg, const Sender&) { ApplyCtfScore(msg); }
void OnFlagCarrier(const FlagCarrierMsg& msg, const Sender&) { ApplyFlagCarrier(msg); }

// A capture (MMP_DOMCAPTURE, with its sounds) or a point's state told to a
// joining client (MMP_DOMSTATE, silent).
template <class M>
void OnDomPoint(const M& msg, const Sender&) {
  SetDomPointOwner(msg.column, msg.row, msg.team, M::kKind);
}

// The server sends its counters divided by 3; a client holds them in the
// server's unit, so that every scoreboard divides alike.
void OnDomScore(const DomScoreMsg& msg, const Sender&) {
  SetScores(static_cast<uint16_t>(3 * msg.red_points), static_cast<uint16_t>(3 * msg.blue_points));
  DemoWriteDomScores();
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

// The record only: the server decides whether the capture ends the match.
void ApplyFlagCapture(const FlagCaptureMsg& msg) {
  Tplayer* p = PlayerById(msg.player);
  if (p == nullptr) return;
  p->flagcarrier = 0;
  PlaySoundAt(SND_FLAGCAP, 0, 0);
  ReturnFlagHome(p->team != 0 ? 0 : 1);
  PrintCtfMessage(msg.player, "captu");
  WriteDemoRecord(FlagCaptureRecord{msg});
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

void RegisterFlagHandlers() {
  RegisterMessageHandler(OnFlagTaken);
  RegisterMessageHandler(OnFlagCapture);
  RegisterMessageHandler(OnFlagDrop<FlagDropMsg>);
  RegisterMessageHandler(OnFlagDrop<FlagObjectMsg>);
  RegisterMessageHandler(OnFlagPickup);
  RegisterMessageHandler(OnFlagMove);
  RegisterMessageHandler(OnFlagReturn);
  RegisterMessageHandler(OnCtfState);
  RegisterMessageHandler(OnCtfScore);
  RegisterMessageHandler(OnFlagCarrier);
  RegisterMessageHandler(OnDomPoint<DomCaptureMsg>);
  RegisterMessageHandler(OnDomPoint<DomStateMsg>);
  RegisterMessageHandler(OnDomScore);
}

}  // namespace vrl
