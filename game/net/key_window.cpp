/*
 * Keeps datagram keys in a fixed ring in order of arrival, with two hash maps counting the live
 * entries per key and per address. Add writes at the tail and Expire drops from the head, so a
 * lookup never walks the ring. Ring and maps must change together.
 */
#include "game/net/key_window.h"

#include "common/game_math.h"

namespace vrl {

KeyWindow::KeyWindow(size_t capacity, size_t per_address) : ring_(capacity), per_address_(per_address) {
  keys_.reserve(capacity);
  per_address_count_.reserve(capacity);
}

void KeyWindow::Release(const DatagramKey& key) {
  // Counted, because the same key may be in the ring more than once; it is found until its last
  // live entry is released.
  if (auto it = keys_.find(key); it != keys_.end() && --it->second == 0) keys_.erase(it);
  if (auto it = per_address_count_.find(key.address); it != per_address_count_.end() && --it->second == 0)
    per_address_count_.erase(it);
}

void KeyWindow::DropOldest() {
  const Entry& e = ring_[head_];
  if (e.live) Release(e.key);
  head_ = (head_ + 1) % ring_.size();
  --count_;
}

void KeyWindow::Forget(uint32_t address, uint16_t port) {
  for (size_t i = 0; i < count_; ++i) {
    Entry& e = ring_[(head_ + i) % ring_.size()];
    if (!e.live || e.key.address != address || e.key.port != port) continue;
    Release(e.key);
    // Without this mark DropOldest would release the key again when the entry reaches the head.
    e.live = false;
  }
}

// Stops at the first entry not yet due, which is why dues must rise.
void KeyWindow::Expire(uint32_t now) {
  while (count_ > 0 && TickAfter(now, ring_[head_].due)) DropOldest();
}

bool KeyWindow::Contains(const DatagramKey& key) const { return keys_.count(key) != 0; }

bool KeyWindow::ShareTaken(uint32_t address) const {
  const auto it = per_address_count_.find(address);
  return it != per_address_count_.end() && it->second >= per_address_;
}

bool KeyWindow::HasRoomFor(uint32_t address) const { return !Full() && !ShareTaken(address); }

bool KeyWindow::Add(const DatagramKey& key, uint32_t due) {
  if (!HasRoomFor(key.address)) return false;
  ring_[(head_ + count_) % ring_.size()] = Entry{key, due, true};
  ++count_;
  ++keys_[key];
  ++per_address_count_[key.address];
  return true;
}

void KeyWindow::Clear() {
  while (count_ > 0) DropOldest();
  head_ = 0;
}

}  // namespace vrl
