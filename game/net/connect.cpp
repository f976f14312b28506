#include "game/net/connect.h"

#include <random>

#include "common/game_math.h"
#include "game/frame/frame_state.h"
#include "game/net/message_queue.h"
#include "game/net/net_helpers.h"
#include "game/net/net_state.h"
#include "game/net/send_message.h"
#include "game/platform/power_timer.h"
#include "game/world/console_print.h"
#include "game/world/game_vars.h"
#include "game/world/match_state.h"
#include "game/world/player_io.h"

namespace vrl {

namespace {

constexpr uint16_t kNetMagic = 0xBEFA;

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
  const auto& f = Frame();
  if (address == "127.0.0.1" || address == f.HostAddressText || address == f.LocalAddressText) return;
  if (!IsValidAddress(address) || address.size() > 15) {
    ConsolePrint(address + " is not valid IP adress.");
    return;
  }
  Match().netstatus = 2;
  Net().ServerAddress = address;
  StartConnectTimeout();
  SendJoinRequest(port);
}

void StartConnectTimeout() {
  Net().ConnectPending = 1;
  Net().ConnectDeadline = GetTickCount() + kConnectTimeoutMs;
}

void SendJoinRequest(uint16_t port) {
  if (NetworkRole() != 2) return;
  auto& net = Net();
  net.ConnectPort = port;
  ProbeServer(port);
  const JoinRequestMsg request{.magic = kNetMagic, .spectator = static_cast<uint8_t>(Vars().spectator ? 1 : 0)};
  if (port != net.ServerPort) SendMessageTo(net.ServerAddress, net.ServerPort, request, true);
  SendMessageTo(net.ServerAddress, port, request, true);
  ProbeServer(port);
}

void AskToJoin() {
  const auto& v = Vars();
  if (v.spectator) {
    SpectatorJoinMsg msg;
    msg.name.Assign(v.name.View());
    SendMessageToServer(msg, true);
    return;
  }
  NewPlayerMsg msg{.magic = kNetMagic, .client_id = Net().clientid};
  msg.name.Assign(v.name.View());
  msg.model.Assign(v.model.View());
  SendMessageToServer(msg, true);
}

void ConnectDeadlineCheck() {
  auto& net = Net();
  if (!net.ConnectPending || !Frame().InMenu || !TickReached(GetTickCount(), net.ConnectDeadline)) return;
  net.ConnectPending = 0;
  Match().netstatus = 0;
}

// Drawn apart from the game's random sequence, which a replay depends on.
void NewClientId() {
  static std::random_device source;
  uint16_t id = 0;
  while (id == 0) id = static_cast<uint16_t>(source());
  Net().clientid = id;
}

}  // namespace vrl
