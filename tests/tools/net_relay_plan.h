// The seeded fate of each datagram passing the lossy relay: dropped, or
// forwarded after a delay, possibly held back so that later datagrams
// overtake it, possibly followed by a duplicate. The same seed and rates
// give the same fates in the same order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace netkit {

struct RelayRates {
  double drop = 0;       // share of datagrams lost
  double duplicate = 0;  // share of forwarded datagrams sent twice
  double reorder = 0;    // share of forwarded datagrams held back
  int delay_ms = 0;      // every forwarded copy waits this long
  int hold_ms = 30;      // extra wait of a held-back datagram
  int dup_gap_ms = 15;   // the duplicate follows its original by this much
  uint64_t seed = 1;
};

struct Fate {
  bool dropped = false;
  bool held_back = false;
  std::vector<int> delays_ms;  // one per copy sent
};

struct RelayCounts {
  long in = 0, out = 0, dropped = 0, duplicated = 0, held_back = 0;
  std::string Text() const;
};

class RelayPlan {
 public:
  explicit RelayPlan(const RelayRates& rates) : rates_(rates), state_(rates.seed) {}
  // The fate of the next datagram; counted in `counts`.
  Fate Next(RelayCounts& counts);

 private:
  double Uniform();  // [0, 1)
  RelayRates rates_;
  uint64_t state_;
};

// "0.2" style rates in 0..1; false otherwise.
bool ParseRate(const std::string& text, double& out);

}  // namespace netkit
