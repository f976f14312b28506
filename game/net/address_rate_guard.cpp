/*
 * Limits events per address in time windows kept in one bounded table, with an optional cap on all
 * addresses together. Allow checks and counts in one step, while Exhausted and Count split the two
 * and leave the total alone. No timer runs: an ended window is renewed when its address is next
 * looked up, or dropped when a newcomer needs the place.
 */
#include "game/net/address_rate_guard.h"

#include <algorithm>

namespace vrl {

namespace {

constexpr uint32_t kSecondMs = 1000;

}  // namespace

AddressRateGuard::Entry* AddressRateGuard::Existing(const std::string& address, uint32_t now_ms) {
  auto it = entries_.find(address);
  if (it == entries_.end()) return nullptr;
  Entry& e = it->second;
  if (WindowEnded(e, now_ms)) {
    e.window_start = now_ms;
    e.events = 0;
  }
  return &e;
}

bool AddressRateGuard::MakeRoom(uint32_t now_ms) {
  if (entries_.size() < max_addresses_) return true;
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (WindowEnded(it->second, now_ms)) {
      entries_.erase(it);
      return true;
    }
  return false;
}

AddressRateGuard::Entry* AddressRateGuard::EntryOf(const std::string& address, uint32_t now_ms) {
  if (Entry* e = Existing(address, now_ms)) return e;
  if (!MakeRoom(now_ms)) return nullptr;
  return &entries_.emplace(address, Entry{now_ms, 0}).first->second;
}

bool AddressRateGuard::Exhausted(const std::string& address, uint32_t now_ms) {
  const Entry* e = EntryOf(address, now_ms);
  return e == nullptr || e->events >= per_window_;
}

// With 3 events per 1000 ms, events at 0, 400 and 900 move the start to 900, so the address is
// held back until 1900. A further Count before then moves the start again.
void AddressRateGuard::CountIn(Entry& e, uint32_t now_ms) {
  // The event that uses up the allowance starts the window afresh: the
  // address is held back for a whole window from then on.
  if (++e.events >= per_window_) e.window_start = now_ms;
}

void AddressRateGuard::Count(const std::string& address, uint32_t now_ms) {
  if (Entry* e = EntryOf(address, now_ms)) CountIn(*e, now_ms);
}

bool AddressRateGuard::TotalAllows(uint32_t now_ms) {
  if (total_per_second_ <= 0) return true;
  // The unsigned difference stays right when the clock wraps: from 4294967000 to 704 is 1000 ms,
  // so a new second begins.
  if (total_events_ == 0 || now_ms - total_second_start_ >= kSecondMs) {
    total_second_start_ = now_ms;
    total_events_ = 0;
  }
  return total_events_ < total_per_second_;
}

bool AddressRateGuard::Allow(const std::string& address, uint32_t now_ms) {
  Entry* e = Existing(address, now_ms);
  if (e != nullptr && e->events >= per_window_) return false;
  if (e == nullptr && !MakeRoom(now_ms)) return false;
  // Tested before the entry is made and anything is counted, so a refusal here uses up none of the
  // address's allowance.
  if (!TotalAllows(now_ms)) return false;
  if (e == nullptr) e = &entries_.emplace(address, Entry{now_ms, 0}).first->second;
  if (total_per_second_ > 0) ++total_events_;
  CountIn(*e, now_ms);
  return true;
}

bool AddressRateGuard::WouldAllow(const std::string& address, uint32_t now_ms) const {
  auto it = entries_.find(address);
  if (it != entries_.end()) return WindowEnded(it->second, now_ms) || it->second.events < per_window_;
  if (entries_.size() < max_addresses_) return true;
  // Asks what MakeRoom would find, but erases nothing.
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& kv) { return WindowEnded(kv.second, now_ms); });
}

void AddressRateGuard::Clear() {
  entries_.clear();
  // The start of the second can stay as it is, since a zero count makes TotalAllows begin a new
  // one.
  total_events_ = 0;
}

}  // namespace vrl
