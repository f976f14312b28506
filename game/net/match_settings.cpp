/*
 * Keeps a server's rules and its clients' copies equal, with both directions in one place. The
 * sending half builds messages from Vars(), MatchFlow() and Match() at the moment of the call, so
 * a setting must be stored before it is sent. The receiving half consists of handlers that write
 * the same state on a client, plus the camera's r_mode permission. A joining client gets the whole
 * state through SendJoinerState, whose order matters because OnMatchSettings looks at the clock
 * that OnGameTime sets.
 */
#include "game/net/match_settings.h"

#include "game/frame/camera.h"
#include "game/net/connection_watch.h"
#include "game/net/message_dispatch.h"
#include "game/net/net_state.h"
#include "game/net/send_operations.h"
#include "game/protocol/wire_values.h"
#include "game/world/items/map_objects.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// The two object types whose state a joiner is told; other types are passed over in
// SendObjectStatesTo.
constexpr uint8_t kButton = 2, kDoor = 3;

// The casts narrow the values to the widths of the message's fields and do not clamp, so a limit
// has to fit its field before it gets here.
MatchSettingsMsg CurrentSettings() {
  const auto& v = Vars();
  return MatchSettingsMsg{.forcerespawn = static_cast<uint8_t>(v.forcerespawn),
                          .sync = v.sync,
                          .sv_overtime = v.sv_overtime,
                          .capturelimit = static_cast<uint8_t>(v.capturelimit),
                          .railarenainstagib = v.railarenainstagib,
                          .sv_teamdamage = v.sv_teamdamage,
                          .fraglimit = static_cast<uint16_t>(v.fraglimit),
                          .timelimit = static_cast<uint16_t>(v.timelimit),
                          .warmup = static_cast<uint16_t>(v.warmup),
                          .warmuparmor = v.warmuparmor,
                          .domlimit = v.domlimit};
}

// Object states go straight to the queue: they stay acknowledged even
// while net_guaranteed is 0.
void QueueObjectState(const std::string& address, uint16_t port, uint8_t slot, uint8_t state) {
  // EncodeMessage returns the length, and a length of 0 queues nothing. The acknowledged flag
  // comes from SentReliable for the server's leg, not from a setting.
  const ObjChangeStateMsg msg{.slot = slot, .state = state};
  uint8_t buf[kMaxMessageBytes];
  if (const size_t n = EncodeMessage(msg, buf))
    EnqueueDatagramMessage(SentReliable(msg, SendLeg::kFromServer) ? 1 : 0, buf, n, port, address);
}

// The slot index itself is the object's name on the wire, so both sides must hold the same map's
// objects in the same slots.
void SendObjectStatesTo(const std::string& address, uint16_t port) {
  auto& so = SpecialObjs();
  for (int slot = 0; slot < kSpecialObjectSlots; ++slot) {
    TSpecialObject& o = so.SpecialObjects[slot];
    if (!o.active) continue;
    const auto s = static_cast<uint8_t>(slot);
    // A button is sent only while pressed, so silence about one means it is not pressed. A door is
    // sent in either state.
    if (o.objtype == kButton && sobj::Pressed(o) == 1) QueueObjectState(address, port, s, 1);
    if (o.objtype == kDoor) QueueObjectState(address, port, s, static_cast<uint8_t>(sobj::Closed(o)));
  }
}

// Compares as uint32_t because the settings have different types. It must run before the new value
// is stored, or the two would be equal and no line would appear. A fraglimit going from 20 to 30
// prints the line with "30"; 20 to 20 prints nothing.
template <class T>
void Announce(const char* name, T old_value, uint32_t new_value) {
  if (static_cast<uint32_t>(old_value) == new_value) return;
  ConsolePrint(std::string("Server changes \"") + name + "\" to \"" + std::to_string(new_value) + "\"");
}

// Only 1 counts as on: a byte of 2 becomes 0. The r_mode permission below is different, as any
// value above 0 allows it.
uint8_t OnOff(uint8_t b) { return b == 1 ? 1 : 0; }

void OnGameTime(const GameTimeMsg& msg, const Sender&) {
  auto& flow = MatchFlow();
  flow.GameFrames = msg.frames;
  flow.GameSeconds = msg.seconds;
  // The joiner shows the server's clock from now on, before its first
  // clock second arrives.
  flow.ServerClock = msg.seconds;
  // The wire value is unsigned and was clamped by SendJoinerState, so the countdown taken here is
  // never negative.
  Match().warmupleft = msg.warmup_left;
}

void OnMatchSettings(const MatchSettingsMsg& msg, const Sender&) {
  auto& v = Vars();
  const bool ctf = v.gametype == GT_CTF, dom = v.gametype == GT_DOMINATION;
  // Changes are announced only once the clock has reached one second. A joiner whose clock is
  // still at 0 therefore takes its first settings without a line for each one that differs from
  // its own.
  if (MatchFlow().GameSeconds >= 1) {
    Announce("fraglimit", v.fraglimit, msg.fraglimit);
    Announce("timelimit", v.timelimit, msg.timelimit);
    Announce("warmuparmor", v.warmuparmor, msg.warmuparmor);
    Announce("forcerespawn", v.forcerespawn, msg.forcerespawn);
    Announce("sync", v.sync, msg.sync);
    Announce("railarenainstagib", v.railarenainstagib, OnOff(msg.railarenainstagib));
    Announce("sv_teamdamage", v.sv_teamdamage, OnOff(msg.sv_teamdamage));
    Announce("sv_overtime", v.sv_overtime, msg.sv_overtime);
    // The capture and domination limits count only in their own game type; in any other, the
    // client keeps its own value both here and in the assignments below.
    if (ctf) Announce("capturelimit", v.capturelimit, msg.capturelimit);
    if (dom) Announce("domlimit", v.domlimit, msg.domlimit);
  }
  v.fraglimit = msg.fraglimit;
  v.timelimit = msg.timelimit;
  v.warmuparmor = static_cast<uint8_t>(msg.warmuparmor);
  v.forcerespawn = msg.forcerespawn;
  v.sync = msg.sync;
  v.railarenainstagib = OnOff(msg.railarenainstagib);
  v.sv_teamdamage = OnOff(msg.sv_teamdamage);
  v.sv_overtime = msg.sv_overtime;
  if (ctf) v.capturelimit = msg.capturelimit;
  if (dom) v.domlimit = msg.domlimit;
}

// The client's copy of the server's sv_allow_r_mode is the camera's: its
// display mode check reads it. Either message brings that check near.
void OnServerOptions(const ServerOptionsMsg& msg, const Sender&) {
  // The player limit is only shown; this client's own sv_maxplayers stays as it was.
  ConsolePrint("Server's maxplayers is: " + std::to_string(msg.sv_maxplayers));
  auto& allowed = Camera().ServerAllowsRMode;
  allowed = msg.sv_allow_r_mode > 0 ? 1 : 0;
  if (msg.sv_powerup == 0) ConsolePrint("^5Powerups ^7are ^1DISABLED ^7on this server.");
  if (allowed) ConsolePrint("^5r_mode ^7is ^2ALLOWED ^7on this server.");
  // Runs after the permission is stored, so that the check it brings near sees the new value.
  ScheduleRModeCheck();
}

void OnServerOptionChange(const ServerOptionChangeMsg& msg, const Sender&) {
  const std::string value = std::to_string(msg.value);
  // Option 0 is sv_powerup, which is printed and not stored. Every other option number is taken as
  // sv_allow_r_mode.
  if (msg.option == 0) {
    ConsolePrint("Server changes ^5sv_powerup^7 to ^5" + value);
  } else {
    auto& allowed = Camera().ServerAllowsRMode;
    if (msg.value != allowed) ConsolePrint("Server changes ^5sv_allow_r_mode^7 to ^5" + value);
    allowed = msg.value > 0 ? 1 : 0;
  }
  ScheduleRModeCheck();
}

// Shared by the broadcast and the joiner's state, so both carry the same four options.
ServerOptionsMsg CurrentServerOptions() {
  const auto& v = Vars();
  return ServerOptionsMsg{.sv_maxplayers = v.sv_maxplayers,
                          .net_predict = v.net_predict,
                          .sv_allow_r_mode = v.sv_allow_r_mode,
                          .sv_powerup = v.sv_powerup};
}

}  // namespace

// In any role but the server's this does nothing, so callers need not check the role;
// SendMatchSettings works the same way.
void SendServerOptions() {
  if (NetworkRole() == NetRole::kServer) SendToAll(CurrentServerOptions());
}

void SendMatchSettings() {
  if (NetworkRole() == NetRole::kServer) SendToAll(CurrentSettings());
}

void SendJoinerState(const std::string& address, uint16_t port) {
  // The settings go out ahead of the clock: with GameSeconds already set, OnMatchSettings would
  // announce every difference to the joiner as a change.
  SendToAddress(address, port, CurrentSettings());
  SendToAddress(address, port, CurrentServerOptions());
  const auto& flow = MatchFlow();
  const int32_t warmup = Match().warmupleft;
  // The countdown is squeezed into 16 bits: -3 goes out as 0 and 70000 as 65535, where a bare cast
  // would wrap to 65533 and 4464.
  SendToAddress(address, port,
                GameTimeMsg{.frames = flow.GameFrames,
                            .seconds = flow.GameSeconds,
                            .warmup_left = static_cast<uint16_t>(warmup < 0       ? 0
                                                                 : warmup > 65535 ? 65535
                                                                                  : warmup)});
  if (IsTeamGameType(Vars().gametype) && warmup == 0) SendTeamScoresTo(address, port);
  SendObjectStatesTo(address, port);
  // Sent last, on top of the complete state. OnMatchState drops a kMatchOver whose reason lies
  // below END_SUDDENDEATH, so the message has to carry one.
  if (flow.MatchOver) SendToAddress(address, port, MatchStateMsg{.reason = kStopReason, .mode = kMatchOver});
}

void RegisterMatchSettingsHandlers() {
  RegisterMessageHandler(OnGameTime);
  RegisterMessageHandler(OnMatchSettings);
  RegisterMessageHandler(OnServerOptions);
  RegisterMessageHandler(OnServerOptionChange);
}

}  // namespace vrl
