// The send queue: every send operation appends its message here, and once
// per frame FlushQueue packs the queued messages into as few datagrams as
// possible, one destination and delivery class at a time, in queue order.
//
// Datagrams (byte 0 is the kind):
//   0 plain bundle, 1 reliable bundle: [kind][count n][total length]
//     then n entries, each a length byte L (1..248) and L message bytes;
//     a bundle stays below 3 + 250 bytes
//   2 acknowledgement (reliable_delivery.h), 6 bytes
//   4 probe: [4][step 0, 1 or 2][2]
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vrl {

inline constexpr uint8_t kPlainBundle = 0;
inline constexpr uint8_t kReliableBundle = 1;
inline constexpr uint8_t kProbeDatagram = 4;
inline constexpr size_t kBundleHeaderBytes = 3;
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
// The probe [4][step][2] at once, past the queue.
void SendProbe(const std::string& address, uint16_t port, uint8_t step);

}  // namespace vrl
