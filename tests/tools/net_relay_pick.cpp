/*
 * Picks the first acknowledged bundle that carries a message of the wanted kind, remembers its
 * key, and then recognises the acknowledgements of that one bundle.
 */
#include "net_relay_pick.h"

#include <algorithm>
#include <vector>

namespace netkit {

bool BundlePick::PickedFirst(const Bytes& datagram) {
  if (picked_ || rule_.kind < 0 || datagram.empty() || datagram[0] != kReliableBundle) return false;
  const std::vector<Bytes> messages = MessagesOf(datagram);
  if (std::none_of(messages.begin(), messages.end(),
                   [this](const Bytes& m) { return !m.empty() && m[0] == rule_.kind; }))
    return false;
  picked_ = true;
  key_ = KeyOf(datagram);
  return true;
}

BundlePick::Back BundlePick::TowardsClient(const Bytes& datagram) {
  if (!picked_ || datagram.size() != 6 || datagram[0] != kAck || Ack(key_) != datagram) return Back::kOther;
  // With `acks_lost` at 2, the first two matching acknowledgements count as lost and the third
  // passes.
  return ++acks_seen_ <= rule_.acks_lost ? Back::kAckLost : Back::kAckPassed;
}

}  // namespace netkit
