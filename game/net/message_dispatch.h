// The dispatcher of received messages (Tmainform.BNET_VRL_ReceiveData):
// it decides whether a message is taken at all, from its sender and kind,
// then hands it to the handler registered for its kind. The issues that
// build the handlers register them; a kind without one is dropped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vrl {

// A handler sees a message that passed every receive rule (receive_rules.h):
// its bytes (kind byte first; only `length` of them), and its sender.
using MessageHandler = void (*)(const uint8_t* message, size_t length, const std::string& address, uint16_t port);

void RegisterMessageHandler(uint8_t kind, MessageHandler handler);
MessageHandler FindMessageHandler(uint8_t kind);
// Tests: no handler for any kind.
void ClearMessageHandlers();

// Acceptance, in this order: a message from this host's own address is
// dropped; with `ps` on "RECV " + address + ":" + port + " -- " + kind is
// printed; a message from "127.0.0.1" is dropped; with `pr` on, only the
// kinds of joining and discovery pass while the menu is shown or from a
// sender that is no player (nor, on a client, the server); kinds above
// 0x62 are dropped; then the kind's receive rule. A message dropped by the
// last two is traced with `ps` on by one line naming the sender and the
// reason; every other drop is silent.
void BNET_VRL_ReceiveData(const uint8_t* message, const std::string& address, size_t length, uint16_t port);

// With `ps` on: "^5 Data dropped (" + address + ":" + port + "): " + reason.
void TraceDrop(const std::string& address, uint16_t port, std::string_view reason);

}  // namespace vrl
