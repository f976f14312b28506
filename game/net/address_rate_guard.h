// A per-address allowance: at most `per_window` counted events from one
// address in each window of `window_ms`, the window starting at the
// address's first event after the last one ended. The table is bounded:
// when it is full, the address whose window started longest ago gives way.
// Servers use it wherever a datagram from a forgeable address would make
// them send, or would let a guesser try again at will.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vrl {

class AddressRateGuard {
 public:
  AddressRateGuard(int per_window, uint32_t window_ms, size_t max_addresses)
      : per_window_(per_window), window_ms_(window_ms), max_addresses_(max_addresses) {}

  // True when the address has used its allowance of this window at `now_ms`.
  bool Exhausted(const std::string& address, uint32_t now_ms);
  // Counts one event of the address at `now_ms`.
  void Count(const std::string& address, uint32_t now_ms);
  // Counts the event when the allowance has room; false when it has none.
  bool Allow(const std::string& address, uint32_t now_ms);
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    std::string address;
    uint32_t window_start = 0;
    int events = 0;
  };
  Entry& EntryOf(const std::string& address, uint32_t now_ms);

  int per_window_;
  uint32_t window_ms_;
  size_t max_addresses_;
  std::vector<Entry> entries_;
};

}  // namespace vrl
