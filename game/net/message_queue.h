// The send queue: every send operation appends its message here, and once
// per frame FlushQueue packs the queued messages into as few datagrams as
// possible, one destination and delivery class at a time, in queue order.
// The datagrams' layouts are the protocol's (datagram_framing.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/protocol/datagram_framing.h"

namespace vrl {

// The entries of one bundle add up to less than this.
inline constexpr size_t kBundleBudget = 250;
// The queue never holds more messages than this; more in one frame are
// refused with a warning.
inline constexpr size_t kMaxQueuedMessages = 8192;

struct TOutgoingMessage {
  uint8_t active = 1;   // 0 once sent (removed at the end of the flush)
  std::string address;  // at most 15 characters
  uint16_t port = 0;
  uint8_t data[256] = {};
  uint16_t length = 0;  // 1..248
  uint8_t reliable = 0;
};

std::vector<TOutgoingMessage>& OutgoingQueue();

// Appends one message: a zero length or one above 248 bytes is refused with
// its warning line; the address is cut to 15 characters.
void QueueMessage(const uint8_t* data, size_t length, const std::string& address, uint8_t reliable, uint16_t port);
// Resends and rebroadcasts what is due, then sends everything queued; the
// queue is empty afterwards. A socket failure met on the way is kept by
// the endpoint and told by the next PollNetwork.
void FlushQueue();
// Sends at once what is queued for address:port (the rest stays queued).
void FlushQueueTo(const std::string& address, uint16_t port);
// The probe of that step at once, past the queue.
void SendProbe(const std::string& address, uint16_t port, uint8_t step);

}  // namespace vrl
