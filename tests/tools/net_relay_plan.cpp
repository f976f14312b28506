/*
 * Draws each datagram's fate from a seeded generator and counts it, and reads the rates as text.
 */
#include "net_relay_plan.h"

#include <cstdlib>

#include "net_probe_random.h"

namespace netkit {

std::string RelayCounts::Text() const {
  return "in=" + std::to_string(in) + " out=" + std::to_string(out) + " dropped=" + std::to_string(dropped) +
         " duplicated=" + std::to_string(duplicated) + " held=" + std::to_string(held_back);
}

// The top 53 bits scaled by 2^-53 fit a double exactly and stay below 1, so a rate of 1 hits every
// time and a rate of 0 never.
double RelayPlan::Uniform() { return static_cast<double>(SplitMix64(state_) >> 11) * 0x1.0p-53; }

Fate RelayPlan::Next(RelayCounts& counts) {
  Fate f;
  ++counts.in;
  // Three draws for every datagram, so one decision never shifts the next.
  const double lost = Uniform(), twice = Uniform(), late = Uniform();
  if (lost < rates_.drop) {
    f.dropped = true;
    ++counts.dropped;
    return f;
  }
  f.held_back = late < rates_.reorder;
  f.delays_ms.push_back(rates_.delay_ms + (f.held_back ? rates_.hold_ms : 0));
  if (twice < rates_.duplicate) {
    // With delay 5, hold 30 and gap 15, a held-back datagram goes at 35 and its duplicate at 50.
    f.delays_ms.push_back(f.delays_ms[0] + rates_.dup_gap_ms);
    ++counts.duplicated;
  }
  if (f.held_back) ++counts.held_back;
  counts.out += static_cast<long>(f.delays_ms.size());
  return f;
}

bool ParseRate(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // Text left over, as in "0.2x", and a NaN are refused, though out is already written.
  return *end == '\0' && out >= 0 && out <= 1;
}

}  // namespace netkit
