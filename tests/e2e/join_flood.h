// A flood of strangers' join bundles for the network whole-program tests:
// different acknowledged bundles that ask to join (a join request without
// the magic, then a numbered empty message), sent from many loopback
// addresses in turn at a steady rate, so that the marks a server keeps of
// strangers' bundles fill up.
#pragma once
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/net_probe_script.h"
#include "tests/tools/net_probe_udp.h"

namespace vrltest {

// Two dozen senders at ten thousand bundles a second: more than the marks
// a server keeps of strangers' bundles hold, within a second.
constexpr int kJoinFloodSenders = 24;
constexpr int kJoinFloodPerSecond = 10000;
// More acknowledged flood bundles than the strangers' marks hold.
constexpr long kJoinFloodFills = 5000;
// The flood's bundles awaiting their acknowledgement at most: well below
// the small datagrams the server's socket holds (some 250 with the
// system's default buffer), so that the flood never overfills it and the
// players' datagrams are never lost there.
constexpr long kJoinFloodInFlight = 64;

// Sends from `senders` addresses of `prefix` at `per_second` until
// stopped; counts what it sent and the acknowledgements that came back
// (both readable while it runs).
//
// A bundle goes only while fewer than kJoinFloodInFlight of those sent
// await their acknowledgement: the flood goes as fast as the server takes
// it and no faster. An open flood would overfill the server's socket
// whenever a busy machine leaves the server waiting for the processor,
// and the socket would then lose the players' datagrams with the flood's;
// one held to fewer bundles than the socket holds loses none, and still
// fills the marks (the server acknowledges every one).
struct JoinFlood {
  std::atomic<bool> stop{false};
  std::atomic<long> sent{0}, acknowledged{0};
  std::thread thread;

  void Start(const netkit::Endpoint& to, const std::string& prefix, int senders, int per_second) {
    thread = std::thread([this, to, prefix, senders, per_second] {
      std::vector<std::unique_ptr<netkit::UdpPort>> ports;
      for (int i = 0; i < senders; ++i) {
        ports.push_back(std::make_unique<netkit::UdpPort>());
        if (!ports.back()->Open({prefix + "." + std::to_string(i + 1), 0})) return;
      }
      const int64_t start = netkit::NowMs();
      netkit::Bytes in;
      netkit::Endpoint from;
      for (uint32_t n = 0; !stop; ++n) {
        // Paced in steps of a millisecond.
        while (!stop && ((netkit::NowMs() - start) * per_second < int64_t{n} * 1000 ||
                         sent - acknowledged >= kJoinFloodInFlight)) {
          for (auto& p : ports)
            while (p->Receive(in, from, 0)) acknowledged += !in.empty() && in[0] == netkit::kAck;
          usleep(1000);
        }
        sent += ports[n % ports.size()]->SendTo(to, netkit::FloodBundle(n)) ? 1 : 0;
      }
    });
  }
  // Waits until `count` acknowledgements came back, at most `timeout_ms`.
  bool WaitForAcknowledged(long count, int timeout_ms) const {
    const int64_t end = netkit::NowMs() + timeout_ms;
    while (acknowledged < count && netkit::NowMs() < end) usleep(10000);
    return acknowledged >= count;
  }
  void Stop() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
  ~JoinFlood() { Stop(); }
};

}  // namespace vrltest
