#include "game/net/datagram_receive.h"

#include "common/byte_io.h"
#include "game/frame/frame_state.h"
#include "game/net/acknowledged_senders.h"
#include "game/net/message_dispatch.h"
#include "game/net/message_queue.h"
#include "game/net/receipt_proof.h"
#include "game/net/reliable_delivery.h"
#include "game/net/spectator_watch.h"
#include "game/net/udp_endpoint.h"
#include "game/protocol/datagram_framing.h"
#include "game/world/ports/console_print.h"

namespace vrl {

namespace {

// Whether the count byte and the entry lengths of a bundle fill exactly
// the `size` bytes its length byte states.
bool BundleWellFormed(const uint8_t* d, size_t size, BundleHeader& header) {
  ByteReader r(d, size);
  if (!header.Read(r) || header.length != size) return false;
  const uint8_t* message = nullptr;
  size_t length = 0;
  for (unsigned n = 0; n < header.count; ++n)
    if (!ReadBundleEntry(r, message, length)) return false;
  return r.Remaining() == 0;
}

// The messages of a well-formed bundle, one by one, to the dispatcher.
void DeliverBundle(const uint8_t* d, size_t size, const std::string& address, uint16_t port) {
  ForEachBundleEntry(d, size, [&](const uint8_t* message, size_t length) {
    if (length == 0) ConsolePrint("^1NETUNIT ERROR: ZERO SIZED DATA!");
    else BNET_VRL_ReceiveData(message, address, length, port);
  });
}

// A reliable bundle from a peer of the session (or one asking to join it):
// acknowledged always, delivered once. From anyone else it is neither
// acknowledged nor delivered. When the sender's share of marks is taken
// (or a peer's window is full), the bundle is neither acknowledged nor
// delivered, so its sender tries again later; a stranger's join that
// finds the strangers' room full goes without a mark.
void ReceiveReliable(const uint8_t* d, size_t size, const std::string& address, uint16_t port) {
  auto& r = Reliable();
  uint32_t ip = 0;
  if (!ParseDottedAddress(address, ip)) return;
  const BundleSender sender = BundleSenderOf(d, size, address, port);
  if (sender == BundleSender::kNobody) {
    TraceDrop(address, port, "reliable datagram from no peer of this session");
    return;
  }
  const AckDatagram ack = AckOf(d, size);
  const DatagramKey key{ack.crc, ack.size, ip, port};
  // A bundle marked while its sender was a stranger may come again once
  // the sender is a peer (its join taken), and the other way (it left).
  const bool seen = r.Delivered.Contains(key) || r.StrangersDelivered.Contains(key);
  KeyWindow& marks = sender == BundleSender::kPeer ? r.Delivered : r.StrangersDelivered;
  const bool refused = sender == BundleSender::kPeer ? !marks.HasRoomFor(ip) : marks.ShareTaken(ip);
  if (!seen && refused) {
    TraceDrop(address, port, "too many reliable datagrams awaiting their resend span");
    return;
  }
  SendAck(key.crc, key.size, address, port);
  if (seen) {
    TraceDrop(address, port, "reliable datagram already delivered");
    return;
  }
  marks.Add(key, Frame().FrameTime + kMarkLifetime);
  DeliverBundle(d, size, address, port);
}

}  // namespace

void ReceiveDatagram(const uint8_t* d, size_t size, const std::string& address, uint16_t port) {
  if (size == 0 || size > kMaxDatagramBytes) return;
  // Byte 0 names the datagram's kind.
  switch (d[0]) {
    case kProbeDatagram: {
      ProbeDatagram probe;
      if (!DecodeDatagram(d, size, probe)) {
        TraceDrop(address, port, "probe of a wrong size");
      } else if (probe.step == 0) {
        SendProbe(address, port, 1);
      } else if (probe.step == 1) {
        SendProbe(address, port, 2);
      }
      return;
    }
    case kAckDatagram: {
      AckDatagram ack;
      if (!DecodeDatagram(d, size, ack)) {
        TraceDrop(address, port, "acknowledgement of a wrong size");
        return;
      }
      AckReceived(ack.crc, ack.size, address, port);
      if (ProofFromAck(ack.crc, ack.size, address, port)) PeerProved(address, port);
      return;
    }
    case kPlainBundle:
    case kReliableBundle: {
      BundleHeader header;
      if (!BundleWellFormed(d, size, header)) {
        TraceDrop(address, port, "bundle whose count or lengths do not match its size");
        return;
      }
      if (header.kind == kReliableBundle) ReceiveReliable(d, size, address, port);
      else DeliverBundle(d, size, address, port);
      return;
    }
    default:
      return;
  }
}

void BNETReceiveData() {
  uint8_t ReceiveBuffer[kMaxDatagramBytes];
  std::string address;
  uint16_t port = 0;
  const size_t size = UdpEndpoint().TakeDatagram(ReceiveBuffer, address, port);
  ReceiveDatagram(ReceiveBuffer, size, address, port);
  if (!Frame().DXTimer.MayProcess) FlushQueue();
}

void PollNetwork(uint32_t now) {
  auto& endpoint = UdpEndpoint();
  endpoint.TimerTick(now);
  for (int n = 0; n < kMaxDatagramsPerPoll && endpoint.ReadDatagram(); ++n) BNETReceiveData();
  endpoint.RaiseSendError();
}

}  // namespace vrl
