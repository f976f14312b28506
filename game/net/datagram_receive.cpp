#include "game/net/datagram_receive.h"

#include "common/byte_io.h"
#include "game/frame/frame_state.h"
#include "game/net/message_dispatch.h"
#include "game/net/message_queue.h"
#include "game/net/reliable_delivery.h"
#include "game/net/spectator_watch.h"
#include "game/net/udp_endpoint.h"
#include "game/protocol/protocol_kinds.h"
#include "game/world/console_print.h"

namespace vrl {

namespace {

// Whether the count byte and the entry lengths of a bundle fill exactly
// the `size` bytes its length byte states.
bool BundleWellFormed(const uint8_t* d, size_t size) {
  if (size < kBundleHeaderBytes || d[2] != size) return false;
  size_t at = kBundleHeaderBytes;
  for (unsigned n = 0; n < d[1]; ++n) {
    if (at >= size) return false;
    const size_t length = d[at];
    if (length > kMaxMessageBytes || at + 1 + length > size) return false;
    at += 1 + length;
  }
  return at == size;
}

void DeliverBundle(const uint8_t* d, size_t size, const std::string& address, uint16_t port) {
  size_t at = kBundleHeaderBytes;
  for (unsigned n = 0; n < d[1] && at < size; ++n) {
    const size_t length = d[at];
    if (length == 0) ConsolePrint("^1NETUNIT ERROR: ZERO SIZED DATA!");
    else BNET_VRL_ReceiveData(d + at + 1, address, length, port);
    at += 1 + length;
  }
}

// A reliable bundle: acknowledged always, delivered once. When no mark of
// it can be kept (the sender's share of marks is full), it is neither
// acknowledged nor delivered, so its sender tries again later.
void ReceiveReliable(const uint8_t* d, size_t size, const std::string& address, uint16_t port) {
  auto& delivered = Reliable().Delivered;
  uint32_t ip = 0;
  if (!ParseDottedAddress(address, ip)) return;
  const DatagramKey key{DatagramCrc(d, size), static_cast<uint8_t>(size), ip, port};
  const bool seen = delivered.Contains(key);
  if (!seen && !delivered.HasRoomFor(ip)) {
    TraceDrop(address, port, "too many reliable datagrams awaiting their resend span");
    return;
  }
  SendAck(key.crc, key.size, address, port);
  if (seen) {
    TraceDrop(address, port, "reliable datagram already delivered");
    return;
  }
  delivered.Add(key, Frame().FrameTime + kMarkLifetime);
  DeliverBundle(d, size, address, port);
}

}  // namespace

void ReceiveDatagram(const uint8_t* d, size_t size, const std::string& address, uint16_t port) {
  if (size == 0 || size > kMaxDatagramBytes) return;
  switch (d[0]) {
    case kProbeDatagram:
      if (size != 3) {
        TraceDrop(address, port, "probe of a wrong size");
      } else if (d[1] == 0) {
        SendProbe(address, port, 1);
      } else if (d[1] == 1) {
        SendProbe(address, port, 2);
      }
      return;
    case kAckDatagram: {
      if (size != kAckBytes) {
        TraceDrop(address, port, "acknowledgement of a wrong size");
        return;
      }
      ByteReader r(d + 1, size - 1);
      const uint32_t crc = r.U32();
      const uint8_t acked_size = r.U8();
      AckReceived(crc, acked_size, address, port);
      if (SentThereLately(crc, acked_size, address, port)) SpectatorAcknowledged(address, port, crc, acked_size);
      return;
    }
    case kPlainBundle:
    case kReliableBundle:
      if (!BundleWellFormed(d, size)) {
        TraceDrop(address, port, "bundle whose count or lengths do not match its size");
        return;
      }
      if (d[0] == kReliableBundle) ReceiveReliable(d, size, address, port);
      else DeliverBundle(d, size, address, port);
      return;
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
