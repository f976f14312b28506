#include "game/net/message_dispatch.h"

#include <array>

#include "game/frame/frame_state.h"
#include "game/net/net_helpers.h"
#include "game/net/net_state.h"
#include "game/net/receive_rules.h"
#include "game/world/console_print.h"
#include "game/world/match_state.h"
#include "game/world/players.h"

namespace vrl {

namespace {

std::array<MessageHandler, kLastMessageKind + 1>& Handlers() {
  static std::array<MessageHandler, kLastMessageKind + 1> handlers{};
  return handlers;
}

std::string Endpoint(const std::string& address, uint16_t port) { return address + ":" + std::to_string(port); }

// Server: any message a remote player sends shows it is still there, also
// one that changes nothing (a dead player at rest sends only its ping).
void NoteHeard(const std::string& address, uint16_t port) {
  if (NetworkRole() != NetRole::kServer) return;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (p == nullptr || !p->remote || p->port != port || p->ip.View() != address) continue;
    p->silentframes = 0;
    p->heard = 1;
    return;
  }
}

}  // namespace

void RegisterMessageHandler(uint8_t kind, MessageHandler handler) {
  if (kind <= kLastMessageKind) Handlers()[kind] = handler;
}

MessageHandler FindMessageHandler(uint8_t kind) { return kind <= kLastMessageKind ? Handlers()[kind] : nullptr; }

void ClearMessageHandlers() { Handlers().fill(nullptr); }

void TraceDrop(const std::string& address, uint16_t port, std::string_view reason) {
  if (Net().ps) ConsolePrint("^5 Data dropped (" + Endpoint(address, port) + "): " + std::string(reason));
}

void BNET_VRL_ReceiveData(const uint8_t* message, const std::string& address, size_t length, uint16_t port) {
  if (message == nullptr || length == 0) return;
  if (address == Net().LocalAddressText) return;
  const uint8_t kind = message[0];
  const auto& net = Net();
  if (net.ps) ConsolePrint("RECV " + Endpoint(address, port) + " -- " + std::to_string(kind));
  if (address == "127.0.0.1") return;
  const bool filter_passes = kind <= kLastMessageKind && RuleOf(kind).passes_sender_filter;
  if (net.pr && !filter_passes) {
    if (Frame().InMenu) return;
    if (!IsKnownAddress(address)) {
      if (net.ps) ConsolePrint("^5 Data Killed by PS (" + address + ")");
      return;
    }
  }
  std::string reason;
  if (!MessageAcceptable(message, length, address, port, NetworkRole(), reason)) {
    TraceDrop(address, port, reason);
    return;
  }
  NoteHeard(address, port);
  if (MessageHandler handler = FindMessageHandler(kind)) handler(message, length, address, port);
}

}  // namespace vrl
