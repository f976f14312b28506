#include "game/net/message_queue.h"

#include <cstring>

#include "game/frame/frame_state.h"
#include "game/net/reliable_delivery.h"
#include "game/net/udp_endpoint.h"
#include "game/protocol/protocol_kinds.h"
#include "game/world/console_print.h"

namespace vrl {

namespace {

struct QueueStorage {
  QueueStorage() { queue.reserve(256); }
  std::vector<TOutgoingMessage> queue;
};

// The bundle of the given queue entries: returns its length.
size_t BuildBundle(const std::vector<TOutgoingMessage>& q, const std::vector<size_t>& taken, uint8_t kind,
                   uint8_t* out) {
  size_t at = kBundleHeaderBytes;
  for (size_t i : taken) {
    const TOutgoingMessage& m = q[i];
    out[at++] = static_cast<uint8_t>(m.length);
    std::memcpy(out + at, m.data, m.length);
    at += m.length;
  }
  out[0] = kind;
  out[1] = static_cast<uint8_t>(taken.size());
  out[2] = static_cast<uint8_t>(at);
  return at;
}

// A reliable bundle that would be byte-identical to one sent to the same
// peer lately would be taken there for a resend of it and dropped. It is
// made to differ: by one more entry holding the message kind 0, which
// every receiver takes and ignores, or, when that does not fit, by leaving
// its last message for the next bundle.
size_t MakeFresh(const std::vector<TOutgoingMessage>& q, std::vector<size_t>& taken, uint8_t* out, size_t size,
                 uint32_t ip, uint16_t port) {
  const auto& recent = Reliable().RecentlySent;
  while (recent.Contains(DatagramKey{DatagramCrc(out, size), static_cast<uint8_t>(size), ip, port})) {
    if (size + 2 <= kMaxDatagramBytes && out[1] < 255) {
      out[size++] = 1;
      out[size++] = 0x00;
      ++out[1];
      out[2] = static_cast<uint8_t>(size);
    } else if (taken.size() > 1) {
      taken.pop_back();
      size = BuildBundle(q, taken, kReliableBundle, out);
    } else {
      break;
    }
  }
  return size;
}

void SendBundle(std::vector<TOutgoingMessage>& q, size_t first) {
  const TOutgoingMessage& head = q[first];
  const std::string address = head.address;
  const uint16_t port = head.port;
  const uint8_t reliable = head.reliable;
  std::vector<size_t> taken;
  size_t sum = 0;
  for (size_t i = first; i < q.size(); ++i) {
    const TOutgoingMessage& m = q[i];
    if (!m.active || m.reliable != reliable || m.port != port || m.address != address) continue;
    if (sum + m.length + 1 >= kBundleBudget) break;
    taken.push_back(i);
    sum += m.length + 1;
  }
  uint8_t datagram[kMaxDatagramBytes];
  size_t size = BuildBundle(q, taken, reliable ? kReliableBundle : kPlainBundle, datagram);
  uint32_t ip = 0;
  const bool dotted = ParseDottedAddress(address, ip);
  if (reliable && dotted) size = MakeFresh(q, taken, datagram, size, ip, port);
  for (size_t i : taken) q[i].active = 0;
  UdpEndpoint().Send(datagram, size, address, port);
  if (!reliable) return;
  AddReliableEntry(datagram, size, address, port);
  if (dotted)
    Reliable().RecentlySent.Add(DatagramKey{DatagramCrc(datagram, size), static_cast<uint8_t>(size), ip, port},
                                Frame().FrameTime + kMarkLifetime);
}

}  // namespace

std::vector<TOutgoingMessage>& OutgoingQueue() {
  static QueueStorage storage;
  return storage.queue;
}

void QueueMessage(const uint8_t* data, size_t length, const std::string& address, uint8_t reliable, uint16_t port) {
  if (length == 0) {
    ConsolePrint("^1warning: zero sized data added to buffer.");
    return;
  }
  if (length > kMaxMessageBytes) {
    ConsolePrint("WARNING: network queued size too big");
    return;
  }
  auto& q = OutgoingQueue();
  if (q.size() >= kMaxQueuedMessages) {
    ConsolePrint("WARNING: network queue full, message dropped");
    return;
  }
  TOutgoingMessage& m = q.emplace_back();
  m.address = address.substr(0, 15);
  m.port = port;
  m.reliable = reliable == 1 ? 1 : 0;
  std::memcpy(m.data, data, length);
  m.length = static_cast<uint16_t>(length);
}

void FlushQueue() {
  ResendPending();
  RebroadcastTick();
  auto& q = OutgoingQueue();
  for (size_t first = 0; first < q.size(); ++first)
    if (q[first].active) SendBundle(q, first);
  q.clear();
}

void SendProbe(const std::string& address, uint16_t port, uint8_t step) {
  const uint8_t probe[3] = {kProbeDatagram, step, 2};
  UdpEndpoint().Send(probe, sizeof probe, address, port);
}

}  // namespace vrl
