#include "game/net/message_queue.h"

#include <cstring>

#include "game/frame/frame_state.h"
#include "game/net/receipt_proof.h"
#include "game/net/reliable_delivery.h"
#include "game/net/udp_endpoint.h"
#include "game/protocol/protocol_kinds.h"
#include "game/world/ports/console_print.h"

namespace vrl {

namespace {

struct QueueStorage {
  QueueStorage() { queue.reserve(256); }
  std::vector<TOutgoingMessage> queue;
};

// The bundle of the given queue entries, in out.
BundleWriter BuildBundle(const std::vector<TOutgoingMessage>& q, const std::vector<size_t>& taken, DatagramKind kind,
                         uint8_t* out) {
  BundleWriter bundle(kind, out, kMaxDatagramBytes);
  for (size_t i : taken) bundle.Add(q[i].data, q[i].length);
  return bundle;
}

// A reliable bundle that would be byte-identical to one sent to the same
// peer lately would be taken there for a resend of it and dropped. It is
// made to differ: by one more entry holding the message kind 0, which
// every receiver takes and ignores, or, when that does not fit, by leaving
// its last message for the next bundle.
void MakeFresh(const std::vector<TOutgoingMessage>& q, std::vector<size_t>& taken, BundleWriter& bundle, uint8_t* out,
               uint32_t ip, uint16_t port) {
  static constexpr uint8_t kFiller[1] = {0x00};
  const auto& recent = Reliable().RecentlySent;
  while (recent.Contains(DatagramKey{DatagramCrc(out, bundle.Size()), static_cast<uint8_t>(bundle.Size()), ip, port})) {
    if (bundle.Add(kFiller, sizeof kFiller)) continue;
    if (taken.size() <= 1) break;
    taken.pop_back();
    bundle = BuildBundle(q, taken, kReliableBundle, out);
  }
}

void SendQueuedBundle(std::vector<TOutgoingMessage>& q, size_t first) {
  const TOutgoingMessage& head = q[first];
  const std::string address = head.address;
  const uint16_t port = head.port;
  const uint8_t reliable = head.reliable;
  // An acknowledged bundle to an address that has not shown it receives
  // carries the proof entry, and leaves room for it.
  const bool proof = reliable && AwaitsProof(address, port);
  const size_t budget = proof ? kBundleBudget - kProofEntryBytes : kBundleBudget;
  std::vector<size_t> taken;
  size_t sum = 0;
  for (size_t i = first; i < q.size(); ++i) {
    const TOutgoingMessage& m = q[i];
    if (!m.active || m.reliable != reliable || m.port != port || m.address != address) continue;
    if (sum + m.length + 1 >= budget) break;
    taken.push_back(i);
    sum += m.length + 1;
  }
  uint8_t datagram[kMaxDatagramBytes];
  BundleWriter bundle = BuildBundle(q, taken, reliable ? kReliableBundle : kPlainBundle, datagram);
  const bool proof_added = proof && AddProofEntry(bundle);
  uint32_t ip = 0;
  const bool dotted = ParseDottedAddress(address, ip);
  if (reliable && dotted && !proof_added) MakeFresh(q, taken, bundle, datagram, ip, port);
  const size_t size = bundle.Size();
  for (size_t i : taken) q[i].active = 0;
  UdpEndpoint().Send(datagram, size, address, port);
  if (!reliable) return;
  if (proof_added) NoteProofSent(datagram, size, address, port);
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
    if (q[first].active) SendQueuedBundle(q, first);
  q.clear();
}

void FlushQueueTo(const std::string& address, uint16_t port) {
  auto& q = OutgoingQueue();
  for (size_t first = 0; first < q.size(); ++first)
    if (q[first].active && q[first].port == port && q[first].address == address) SendQueuedBundle(q, first);
}

void SendProbe(const std::string& address, uint16_t port, uint8_t step) {
  uint8_t probe[ProbeDatagram::kSize];
  const size_t size = EncodeDatagram(ProbeDatagram{.step = step}, probe);
  UdpEndpoint().Send(probe, size, address, port);
}

}  // namespace vrl
