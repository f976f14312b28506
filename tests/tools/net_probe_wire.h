// The game's datagram layout as the network test tools see it, written
// apart from the game's own network code so that each checks the other:
// bundles of messages (plain or acknowledged), acknowledgements, probes,
// their CRC-32 key, and a one-line description of any datagram.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace netkit {

using Bytes = std::vector<uint8_t>;

// Datagram kinds, byte 0 of every datagram.
enum : uint8_t { kPlainBundle = 0, kReliableBundle = 1, kAck = 2, kProbe = 4 };

// CRC-32 over the reflected polynomial 0xEDB88320, register started at
// 0xFFFFFFFF and not inverted at the end; computed bit by bit.
uint32_t Crc32(const uint8_t* data, size_t size);

// The key of an acknowledged bundle: the CRC-32 of its first `length` bytes,
// `length` being its byte 2 (cut to the bytes present).
struct BundleKey {
  uint32_t crc = 0;
  uint8_t length = 0;
  bool operator==(const BundleKey&) const = default;
};
BundleKey KeyOf(const Bytes& datagram);

// A bundle with an honest header: count, total length, then each message
// behind its length byte. Messages may be empty (a zero-length entry).
Bytes Bundle(bool reliable, const std::vector<Bytes>& messages);
// The messages of a bundle with an honest header; empty for anything else.
std::vector<Bytes> MessagesOf(const Bytes& datagram);
Bytes Ack(const BundleKey& key);
Bytes Probe(uint8_t step);

// Hex text (upper or lower case, no separators) to bytes; false on an odd
// length or a character that is not a hex digit.
bool ParseHex(std::string_view text, Bytes& out);
std::string Hex(const uint8_t* data, size_t size);
inline std::string Hex(const Bytes& b) { return Hex(b.data(), b.size()); }

// One line naming the datagram and its fields:
//   "size=36 plain n=3 len=36 msg=0a.. msg=.. msg=.."
//   "size=20 reliable n=1 len=20 crc=1a2b3c4d msg=.."
//   "size=6 ack crc=1a2b3c4d len=36"     "size=3 probe step=1"
//   "size=5 other 0908070605"
// A bundle whose count or lengths run past its end ends with " bad=<what>".
std::string Describe(const Bytes& datagram);

}  // namespace netkit
