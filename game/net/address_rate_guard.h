// A per-address allowance: at most `per_window` counted events from one
// address in each window of `window_ms`, the window starting at the
// address's first event after the last one ended; the event that uses up
// the allowance starts the window again, so that the address is held back
// for a whole window. The table is bounded: when it is full, an address
// whose window has ended gives way; while every window still runs, a new
// address is refused, so that a crowd of senders cannot push a limited
// address out and start it afresh. Only an allowed event gives an address
// its place, so senders that are refused anyway (by the total) take none.
// A guard may also hold a total: at most `total_per_second` allowed events
// from all addresses together in each second.
// Servers use it wherever a datagram from a forgeable address would make
// them send, or would let a guesser try again at will.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace vrl {

class AddressRateGuard {
 public:
  AddressRateGuard(int per_window, uint32_t window_ms, size_t max_addresses, int total_per_second = 0)
      : per_window_(per_window),
        window_ms_(window_ms),
        max_addresses_(max_addresses),
        total_per_second_(total_per_second) {}

  // True when the address has used its allowance of this window at `now_ms`
  // (or has no place in a full table).
  bool Exhausted(const std::string& address, uint32_t now_ms);
  // Counts one event of the address at `now_ms` (nothing for an address
  // without a place).
  void Count(const std::string& address, uint32_t now_ms);
  // Counts the event when the address's allowance and the total have room;
  // false when either has none.
  bool Allow(const std::string& address, uint32_t now_ms);
  // Whether Allow would count the event, leaving the total aside; changes
  // nothing.
  bool WouldAllow(const std::string& address, uint32_t now_ms) const;
  // Drops what is known of the address.
  void Forget(const std::string& address) { entries_.erase(address); }
  void Clear();

 private:
  struct Entry {
    uint32_t window_start = 0;
    int events = 0;
  };
  // The address's entry, its window renewed when the last one ended; null
  // when it has none.
  Entry* Existing(const std::string& address, uint32_t now_ms);
  // Whether a new address finds a place: the table has room, or some
  // window has ended (that entry is then dropped).
  bool MakeRoom(uint32_t now_ms);
  // The address's entry, made when there is room; null when the table is
  // full of running windows.
  Entry* EntryOf(const std::string& address, uint32_t now_ms);
  bool TotalAllows(uint32_t now_ms);
  void CountIn(Entry& e, uint32_t now_ms);
  bool WindowEnded(const Entry& e, uint32_t now_ms) const { return now_ms - e.window_start >= window_ms_; }

  int per_window_;
  uint32_t window_ms_;
  size_t max_addresses_;
  int total_per_second_;
  std::unordered_map<std::string, Entry> entries_;
  uint32_t total_second_start_ = 0;
  int total_events_ = 0;
};

}  // namespace vrl
