#include "game/net/address_rate_guard.h"

#include <algorithm>

namespace vrl {

namespace {

constexpr uint32_t kSecondMs = 1000;

}  // namespace

AddressRateGuard::Entry* AddressRateGuard::EntryOf(const std::string& address, uint32_t now_ms) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.address == address; });
  if (it == entries_.end()) {
    if (entries_.size() < max_addresses_) {
      entries_.push_back(Entry{address, now_ms, 0});
      return &entries_.back();
    }
    it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return WindowEnded(e, now_ms); });
    if (it == entries_.end()) return nullptr;
    *it = Entry{address, now_ms, 0};
    return &*it;
  }
  if (WindowEnded(*it, now_ms)) {
    it->window_start = now_ms;
    it->events = 0;
  }
  return &*it;
}

bool AddressRateGuard::Exhausted(const std::string& address, uint32_t now_ms) {
  const Entry* e = EntryOf(address, now_ms);
  return e == nullptr || e->events >= per_window_;
}

void AddressRateGuard::CountIn(Entry& e, uint32_t now_ms) {
  // The event that uses up the allowance starts the window afresh: the
  // address is held back for a whole window from then on.
  if (++e.events >= per_window_) e.window_start = now_ms;
}

void AddressRateGuard::Count(const std::string& address, uint32_t now_ms) {
  if (Entry* e = EntryOf(address, now_ms)) CountIn(*e, now_ms);
}

bool AddressRateGuard::Allow(const std::string& address, uint32_t now_ms) {
  Entry* e = EntryOf(address, now_ms);
  if (e == nullptr || e->events >= per_window_) return false;
  if (total_per_second_ > 0) {
    if (total_events_ == 0 || now_ms - total_second_start_ >= kSecondMs) {
      total_second_start_ = now_ms;
      total_events_ = 0;
    }
    if (total_events_ >= total_per_second_) return false;
    ++total_events_;
  }
  CountIn(*e, now_ms);
  return true;
}

void AddressRateGuard::Clear() {
  entries_.clear();
  total_events_ = 0;
}

}  // namespace vrl
