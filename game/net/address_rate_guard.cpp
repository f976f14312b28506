#include "game/net/address_rate_guard.h"

#include <algorithm>

namespace vrl {

AddressRateGuard::Entry& AddressRateGuard::EntryOf(const std::string& address, uint32_t now_ms) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.address == address; });
  if (it == entries_.end()) {
    if (!entries_.empty() && entries_.size() >= max_addresses_) {
      entries_.erase(std::min_element(entries_.begin(), entries_.end(),
                                      [](const Entry& a, const Entry& b) { return a.window_start < b.window_start; }));
    }
    entries_.push_back(Entry{address, now_ms, 0});
    return entries_.back();
  }
  if (now_ms - it->window_start >= window_ms_) {
    it->window_start = now_ms;
    it->events = 0;
  }
  return *it;
}

bool AddressRateGuard::Exhausted(const std::string& address, uint32_t now_ms) {
  return EntryOf(address, now_ms).events >= per_window_;
}

void AddressRateGuard::Count(const std::string& address, uint32_t now_ms) { ++EntryOf(address, now_ms).events; }

bool AddressRateGuard::Allow(const std::string& address, uint32_t now_ms) {
  Entry& e = EntryOf(address, now_ms);
  if (e.events >= per_window_) return false;
  ++e.events;
  return true;
}

}  // namespace vrl
