// The dispatcher of received messages (Tmainform.BNET_VRL_ReceiveData):
// it decides whether a message is taken at all, from its sender and kind,
// reads it once into its catalogue struct with every field checked, and
// hands that struct to the handler registered for its kind. The composition
// root registers the handlers; a kind without one is dropped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/protocol/protocol.h"

namespace vrl {

// Who a received message came from.
struct Sender {
  const std::string& address;
  uint16_t port;
};

// A handler sees a message that passed every receive rule
// (receive_rules.h), as its struct, and its sender.
template <class M>
using MessageHandler = void (*)(const M& message, const Sender& from);

namespace dispatch_detail {
using AnyHandler = void (*)();
void SetHandler(uint8_t kind, AnyHandler handler);
AnyHandler HandlerOf(uint8_t kind);
}  // namespace dispatch_detail

// The handler of M's kind; M must be the catalogue's struct of that kind.
template <class M>
void RegisterMessageHandler(MessageHandler<M> handler) {
  static_assert(std::is_same_v<typename MessageStruct<M::kKind>::type, M>,
                "a handler takes the catalogue's struct of its kind");
  dispatch_detail::SetHandler(M::kKind, reinterpret_cast<dispatch_detail::AnyHandler>(handler));
}
template <class M>
MessageHandler<M> FindMessageHandler() {
  return reinterpret_cast<MessageHandler<M>>(dispatch_detail::HandlerOf(M::kKind));
}
bool HasMessageHandler(uint8_t kind);
// Tests: no handler for any kind.
void ClearMessageHandlers();

// Acceptance, in this order: a message from this host's own address is
// dropped; with `ps` on "RECV " + address + ":" + port + " -- " + kind is
// printed; a message from "127.0.0.1" is dropped; with `pr` on, only the
// kinds of joining and discovery pass while the menu is shown or from a
// sender that is no player (nor, on a client, the server); kinds above
// kLastMessageKind are dropped; then the kind's receive rule and the
// checked read of its fields. A message dropped by the last three is traced
// with `ps` on by one line naming the sender and the reason; every other
// drop is silent.
void BNET_VRL_ReceiveData(const uint8_t* message, const std::string& address, size_t length, uint16_t port);

// With `ps` on: "^5 Data dropped (" + address + ":" + port + "): " + reason.
void TraceDrop(const std::string& address, uint16_t port, std::string_view reason);
inline void TraceDrop(const Sender& from, std::string_view reason) { TraceDrop(from.address, from.port, reason); }

}  // namespace vrl
