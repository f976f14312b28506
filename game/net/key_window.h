// A bounded window of datagram keys, each kept until its time is up, in the
// order they came: the receiver's marks of reliable datagrams it has
// delivered, and the sender's record of reliable datagrams it has sent.
// Keys are looked up in constant time; the window never holds more than
// its capacity, nor more than its per-address share for one address, so a
// flood from one address can neither grow memory nor push out the keys of
// other peers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vrl {

// A datagram as the reliability layer tells them apart: the CRC-32 and
// length of its bytes, and the peer it came from or went to.
struct DatagramKey {
  uint32_t crc = 0;
  uint8_t size = 0;
  uint32_t address = 0;  // IPv4, network order
  uint16_t port = 0;
  bool operator==(const DatagramKey&) const = default;
};

struct DatagramKeyHash {
  size_t operator()(const DatagramKey& k) const {
    uint64_t h = (static_cast<uint64_t>(k.crc) << 8) ^ k.size;
    h = h * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(k.address) << 16 | k.port);
    return static_cast<size_t>(h * 0xC2B2AE3D27D4EB4Full >> 7);
  }
};

class KeyWindow {
 public:
  KeyWindow(size_t capacity, size_t per_address);

  // Forgets the keys whose time is up (due earlier than now).
  void Expire(uint32_t now);
  bool Contains(const DatagramKey& key) const;
  // Keeps the key until `due`; false (nothing kept) when the window or the
  // key's address has no room left. Dues must come in rising order.
  bool Add(const DatagramKey& key, uint32_t due);
  // Whether one more key of this address would fit.
  bool HasRoomFor(uint32_t address) const;
  // Whether the address holds its whole share, whatever room is left.
  bool ShareTaken(uint32_t address) const;
  bool Full() const { return count_ >= ring_.size(); }
  // Forgets every key of the peer at address:port at once (their places in
  // the window stay taken until their time is up).
  void Forget(uint32_t address, uint16_t port);
  size_t Size() const { return count_; }
  size_t Capacity() const { return ring_.size(); }
  void Clear();

 private:
  struct Entry {
    DatagramKey key;
    uint32_t due = 0;
    bool live = true;  // false once forgotten
  };
  void Release(const DatagramKey& key);
  void DropOldest();
  std::vector<Entry> ring_;
  size_t head_ = 0, count_ = 0;
  size_t per_address_;
  std::unordered_map<DatagramKey, uint32_t, DatagramKeyHash> keys_;
  std::unordered_map<uint32_t, uint32_t> per_address_count_;
};

}  // namespace vrl
