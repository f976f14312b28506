/*
 * Takes one received message from raw bytes to its handler. The first byte is the kind; it selects
 * the receive rule, the struct to decode into and the entry in the handler table. Cheap checks on
 * the sender come first, then MessageAcceptable, and only then is the message decoded and handed
 * on. Handlers must be registered beforehand, as a message whose kind has none is read and then
 * ignored.
 */
#include "game/net/message_dispatch.h"

#include <array>

#include "game/frame/frame_state.h"
#include "game/net/net_helpers.h"
#include "game/net/net_state.h"
#include "game/net/receive_rules.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// A function-local static exists from its first use, so registration does not depend on the order
// in which other statics are built. Entries start as null.
std::array<dispatch_detail::AnyHandler, kLastMessageKind + 1>& Handlers() {
  static std::array<dispatch_detail::AnyHandler, kLastMessageKind + 1> handlers{};
  return handlers;
}

std::string Endpoint(const std::string& address, uint16_t port) { return address + ":" + std::to_string(port); }

// The one read of a message: into its struct, every field checked, then to
// its kind's handler.
template <class M>
void Deliver(const uint8_t* message, size_t length, const Sender& from) {
  M msg;
  std::string reason;
  // A message that fails to read never reaches its handler, so handlers see only complete structs.
  if (!ReadReceivedMessage(message, length, msg, reason)) return TraceDrop(from, reason);
  if (const MessageHandler<M> handler = FindMessageHandler<M>()) handler(msg, from);
}

}  // namespace

namespace dispatch_detail {

// A kind beyond the table is ignored, and a second handler for the same kind replaces the first.
void SetHandler(uint8_t kind, AnyHandler handler) {
  if (kind <= kLastMessageKind) Handlers()[kind] = handler;
}

AnyHandler HandlerOf(uint8_t kind) { return kind <= kLastMessageKind ? Handlers()[kind] : nullptr; }

}  // namespace dispatch_detail

bool HasMessageHandler(uint8_t kind) { return dispatch_detail::HandlerOf(kind) != nullptr; }

void ClearMessageHandlers() { Handlers().fill(nullptr); }

void TraceDrop(const std::string& address, uint16_t port, std::string_view reason) {
  if (Net().ps) ConsolePrint("^5 Data dropped (" + Endpoint(address, port) + "): " + std::string(reason));
}

void BNET_VRL_ReceiveData(const uint8_t* message, const std::string& address, size_t length, uint16_t port) {
  // Must come first, since the kind is read from message[0] below.
  if (message == nullptr || length == 0) return;
  if (address == Net().LocalAddressText) return;
  const uint8_t kind = message[0];
  const auto& net = Net();
  if (net.ps) ConsolePrint("RECV " + Endpoint(address, port) + " -- " + std::to_string(kind));
  if (address == "127.0.0.1") return;
  // The range test guards RuleOf against a kind without a rule; such a kind does not pass the
  // filter.
  const bool filter_passes = kind <= kLastMessageKind && RuleOf(kind).passes_sender_filter;
  if (net.pr && !filter_passes) {
    // With net.pr set, the menu accepts only kinds exempt from the filter; in a game, other kinds
    // need a known address.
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
  const Sender from{address, port};
  // Turns the run-time kind into the message type M, so that Deliver is compiled once for each
  // struct.
  VisitReceivedKind(kind, [&]<class M>(std::type_identity<M>) { Deliver<M>(message, length, from); });
}

}  // namespace vrl
