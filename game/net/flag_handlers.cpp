/*
 * Passes the flag and domination messages on to the code that changes the match. The handlers keep
 * no state and do not look at their Sender, so they rely on the receive rules having judged it
 * before the dispatcher calls them.
 */
#include "game/net/flag_handlers.h"

#include "game/net/message_dispatch.h"
#include "game/protocol/protocol.h"
#include "game/world/events/event_apply.h"
#include "game/world/match/domination.h"

namespace vrl {

namespace {

void OnFlagTaken(const FlagTakenMsg& msg, const Sender&) { ApplyFlagTaken(msg); }

// The record only: the server decides whether the capture ends the match.
void OnFlagCapture(const FlagCaptureMsg& msg, const Sender&) { ApplyFlagCapture(msg); }

template <class M>
void OnFlagDrop(const M& msg, const Sender&) {
  // The origin is passed along because the drop did not arise on this machine but was told by the
  // server.
  ApplyFlagDrop(msg, EventFrom::kServer);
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
  // The message's own kind goes along as the last argument; nothing else in the call tells a
  // capture from a told state.
  SetDomPointOwner(msg.column, msg.row, msg.team, M::kKind);
}

void OnDomScore(const DomScoreMsg& msg, const Sender&) { ApplyDomScore(msg, EventFrom::kServer); }

}  // namespace

// The handlers are local to this code, so one that is not listed here is never called. The
// parameter type of each tells which message it takes, and a template has to be listed once for
// each message type it serves.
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
