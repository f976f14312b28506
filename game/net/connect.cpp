#include "game/net/connect.h"

#include <array>
#include <random>

#include "common/game_math.h"
#include "game/frame/frame_state.h"
#include "game/net/message_queue.h"
#include "game/net/net_helpers.h"
#include "game/net/net_state.h"
#include "game/net/send_operations.h"
#include "game/platform/power_timer.h"
#include "game/protocol/wire_values.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// Join tokens and request numbers are drawn apart from the game's random
// sequence, which a replay depends on.
uint32_t FreshDraw() {
  static std::random_device source;
  return source();
}

// A join request is four fixed bytes and a spectator's join holds only the
// name, so a reconnect soon after an earlier one would repeat a datagram
// the server still remembers delivering, and the server would take it for
// a resend of the old one and drop it. A message of kind 0, which every
// receiver takes and ignores, rides along with a number drawn for the
// request: each request is a datagram of its own, while the transport's
// resends of it stay equal.
std::array<uint8_t, kJoinNonceBytes> RequestNumber() {
  const uint32_t fresh = FreshDraw();
  return {0x00, static_cast<uint8_t>(fresh), static_cast<uint8_t>(fresh >> 8), static_cast<uint8_t>(fresh >> 16),
          static_cast<uint8_t>(fresh >> 24)};
}

void SendFreshJoinRequest(const std::string& address, uint16_t port, const JoinRequestMsg& request) {
  SendToAddress(address, port, request);
  const auto number = RequestNumber();
  BNETSendData2IP_(address, port, number.data(), number.size(), true);
}

void ProbeServer(uint16_t port) {
  const auto& net = Net();
  SendProbe(net.ServerAddress, net.ServerPort, 0);
  if (port != net.ServerPort) SendProbe(net.ServerAddress, port, 0);
}

}  // namespace

void ConnectCommand(const std::string& text) {
  if (text.empty()) return;
  std::string address = text;
  uint16_t port = Net().GamePort;
  if (const size_t colon = text.find(':'); colon != std::string::npos) {
    address = text.substr(0, colon);
    int32_t value = 0;
    const std::string digits = text.substr(colon + 1);
    if (!digits.empty() && digits.size() <= 5 && digits.find_first_not_of("0123456789") == std::string::npos) {
      value = std::stoi(digits);
      if (value >= 1 && value <= 65535) port = static_cast<uint16_t>(value);
    }
  }
  if (address == "127.0.0.1" || address == Net().HostAddressText || address == Net().LocalAddressText) return;
  if (!IsValidAddress(address) || address.size() > 15) {
    ConsolePrint(address + " is not valid IP adress.");
    return;
  }
  SetNetworkRole(NetRole::kClient);
  Net().ServerAddress = address;
  StartConnectTimeout();
  SendJoinRequest(port);
}

void StartConnectTimeout() {
  Net().ConnectPending = 1;
  Net().ConnectDeadline = GetTickCount() + kConnectTimeoutMs;
}

void SendJoinRequest(uint16_t port) {
  if (NetworkRole() != NetRole::kClient) return;
  auto& net = Net();
  net.ConnectPort = port;
  ProbeServer(port);
  const JoinRequestMsg request{.magic = kNetMagic, .spectator = static_cast<uint8_t>(Vars().spectator ? 1 : 0)};
  if (port != net.ServerPort) SendFreshJoinRequest(net.ServerAddress, net.ServerPort, request);
  SendFreshJoinRequest(net.ServerAddress, port, request);
  ProbeServer(port);
}

void AskToJoin() {
  const auto& v = Vars();
  if (v.spectator) {
    SpectatorJoinMsg msg;
    msg.name.Assign(v.name.View());
    SendToHost(msg);
    const auto number = RequestNumber();
    BNETSendData2HOST(number.data(), number.size(), true);
    return;
  }
  NewPlayerMsg msg{.magic = kNetMagic, .client_id = Net().clientid};
  msg.name.Assign(v.name.View());
  msg.model.Assign(v.model.View());
  SendToHost(msg);
}

void ConnectDeadlineCheck() {
  auto& net = Net();
  if (!net.ConnectPending || !Frame().InMenu || !TickReached(GetTickCount(), net.ConnectDeadline)) return;
  net.ConnectPending = 0;
  SetNetworkRole(NetRole::kLocal);
}

void NewClientId() {
  uint16_t id = 0;
  while (id == 0) id = static_cast<uint16_t>(FreshDraw());
  Net().clientid = id;
}

}  // namespace vrl
