// The send operations for a message given as its protocol struct: encoded
// into a buffer on the stack, then queued like any other message.
#pragma once
#include <cstdint>
#include <string>

#include "game/net/send_operations.h"
#include "game/protocol/protocol.h"

namespace vrl {

// Encodes the message and hands its bytes to `send` (data, length).
template <class M, class Send>
void SendEncoded(const M& msg, Send&& send) {
  uint8_t buf[kMaxMessageBytes];
  if (const size_t n = EncodeMessage(msg, buf)) send(buf, n);
}

template <class M>
void SendMessageTo(const std::string& address, uint16_t port, const M& msg, bool reliable) {
  SendEncoded(msg, [&](const uint8_t* d, size_t n) { BNETSendData2IP_(address, port, d, n, reliable); });
}

template <class M>
void SendMessageToAll(const M& msg, bool reliable) {
  SendEncoded(msg, [&](const uint8_t* d, size_t n) { BNETSendData2All(d, n, reliable); });
}

template <class M>
void SendMessageToAllExcept(const std::string& address, uint16_t port, const M& msg, bool reliable) {
  SendEncoded(msg, [&](const uint8_t* d, size_t n) { BNETSend_SV_Data2All_Except(address, port, d, n, reliable); });
}

template <class M>
void SendMessageToServer(const M& msg, bool reliable) {
  SendEncoded(msg, [&](const uint8_t* d, size_t n) { BNETSendData2HOST(d, n, reliable); });
}

}  // namespace vrl
