// The send operations for a message given as its protocol struct: encoded
// into a buffer on the stack, then queued like any other message.
#pragma once
#include <cstdint>
#include <string>

#include "game/net/send_operations.h"
#include "game/protocol/protocol.h"

namespace vrl {

template <class M>
void SendMessageTo(const std::string& address, uint16_t port, const M& msg, bool reliable) {
  uint8_t buf[kMaxMessageBytes];
  if (const size_t n = EncodeMessage(msg, buf)) BNETSendData2IP_(address, port, buf, n, reliable);
}

template <class M>
void SendMessageToAll(const M& msg, bool reliable) {
  uint8_t buf[kMaxMessageBytes];
  if (const size_t n = EncodeMessage(msg, buf)) BNETSendData2All(buf, n, reliable);
}

template <class M>
void SendMessageToAllExcept(const std::string& address, uint16_t port, const M& msg, bool reliable) {
  uint8_t buf[kMaxMessageBytes];
  if (const size_t n = EncodeMessage(msg, buf)) BNETSend_SV_Data2All_Except(address, port, buf, n, reliable);
}

template <class M>
void SendMessageToServer(const M& msg, bool reliable) {
  uint8_t buf[kMaxMessageBytes];
  if (const size_t n = EncodeMessage(msg, buf)) BNETSendData2HOST(buf, n, reliable);
}

}  // namespace vrl
