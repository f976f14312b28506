// One acknowledged bundle towards the target that the relay treats apart
// from its seeded plan: the first that carries a message of a given kind
// (a player's join, say). The first acknowledgements of it on their way
// back can be lost, so that the client sends it again, and a copy of it
// can go to the target once more long after, as a late network duplicate
// does.
#pragma once
#include <cstdint>
#include <string>

#include "net_probe_wire.h"

namespace netkit {

struct PickRule {
  int kind = -1;      // the message kind that picks the bundle; -1: none
  int acks_lost = 0;  // its first acknowledgements lost towards the client
  int late_ms = 0;    // a copy goes again this much later; 0: none
};

class BundlePick {
 public:
  explicit BundlePick(const PickRule& rule) : rule_(rule) {}
  // A datagram towards the target: true when it is the picked bundle
  // coming for the first time (its late copy, if any, is then due).
  bool PickedFirst(const Bytes& datagram);
  // What becomes of a datagram towards the client.
  enum class Back { kOther, kAckLost, kAckPassed };
  Back TowardsClient(const Bytes& datagram);

 private:
  PickRule rule_;
  bool picked_ = false;
  BundleKey key_;
  int acks_seen_ = 0;
};

}  // namespace netkit
