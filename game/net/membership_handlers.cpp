/*
 * Handles departures and pings by turning the message's player id into a slot and then asking
 * whether that player is local. A message that drops or kicks a local player ends this side's own
 * game through RefuseJoin, while a remote player is only updated or taken out. On a server, leave
 * and ping messages must come from the player they name and are relayed to the others before they
 * are applied here.
 */
#include "game/net/membership_handlers.h"

#include "game/frame/frame_state.h"
#include "game/frame/match_clock.h"
#include "game/net/event_checks.h"
#include "game/net/join_client.h"
#include "game/net/membership.h"
#include "game/net/message_dispatch.h"
#include "game/net/net_state.h"
#include "game/platform/power_timer.h"
#include "game/protocol/wire_values.h"
#include "game/world/events/event_apply.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

constexpr uint32_t kPongTooLateMs = 10000;
constexpr uint16_t kNoAnswerPing = 999;

void OnPlayerLeft(const PlayerLeftMsg& msg, const Sender& from) {
  if (!SenderSpeaksFor(msg.player, from.address, from.port)) return;
  const int slot = SlotOfPlayerId(msg.player);
  // A local player is never removed by a leave message, nor is an id that is already gone, so a
  // repeated message does nothing.
  if (slot < 0 || !Player(slot)->remote) return;
  if (NetworkRole() == NetRole::kServer) RelayToOthers(from.address, from.port, msg);
  TakeOutPlayer(slot, " ^7^nhas left the game.", true);
}

void OnHostLeft(const HostLeftMsg&, const Sender&) {
  if (DemoRecordingNow()) DemoPort().StopRecording(kStopReason);
  RefuseJoin(kDisconnected, "The game host has left", "");
}

void OnDropped(const DroppedMsg& msg, const Sender&) {
  const int slot = SlotOfPlayerId(msg.player);
  if (slot < 0) return;
  if (!Player(slot)->remote) {
    RefuseJoin(kDisconnected, "You was dropped by timeout", "");
    return;
  }
  // `left` is false, so this side neither drops a flag nor remembers frags; DropPlayerByTimeout
  // does both on the server.
  TakeOutPlayer(slot, " ^7^ndropped by timeout.", false);
}

void OnKick(const KickMsg& msg, const Sender&) {
  const int slot = SlotOfPlayerId(msg.player);
  if (slot < 0) return;
  Tplayer* p = Player(slot);
  if (!p->remote) {
    RefuseJoin(kDisconnected, "You was kicked by server", "");
    return;
  }
  // A remote player's slot stays occupied here: only the line is printed and the two fields are
  // cleared.
  ConsolePrint(p->name.Str() + " ^7^nwas kicked.");
  p->heard = 0;
  p->balloon = 0;
}

void OnPing(const PingMsg& msg, const Sender& from) {
  if (!SenderSpeaksFor(msg.player, from.address, from.port)) return;
  if (NetworkRole() == NetRole::kServer) {
    RelayToOthers(from.address, from.port, msg);
    // The pong goes only to the pinging client, which measures its own waiting time in OnPong.
    SendToAddress(from.address, from.port, PongMsg{});
  }
  ApplyPing(msg);
}

void OnPong(const PongMsg&, const Sender&) {
  const uint32_t now = Frame().FrameTime;
  MatchClock().PingReplyTime = now;
  // Unsigned subtraction stays right when the millisecond counter wraps around.
  const uint32_t waited = now - MatchClock().PingSentTime;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (p == nullptr || p->remote) continue;
    // Half the round trip is shown: 80 ms of waiting gives 40. From 10000 ms on the ping is 999.
    p->ping = waited < kPongTooLateMs ? static_cast<uint16_t>(waited / 2) : kNoAnswerPing;
    // Only the first local player gets the value.
    return;
  }
}

}  // namespace

void RegisterMembershipHandlers() {
  RegisterMessageHandler(OnPlayerLeft);
  RegisterMessageHandler(OnHostLeft);
  RegisterMessageHandler(OnDropped);
  RegisterMessageHandler(OnKick);
  RegisterMessageHandler(OnPing);
  RegisterMessageHandler(OnPong);
}

}  // namespace vrl
