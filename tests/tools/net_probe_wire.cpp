/*
 * Builds, keys, takes apart and describes the datagrams of the game's protocol. A bundle is a kind
 * byte, a message count, a total length and then messages behind their length bytes. Building
 * writes headers that agree with the content; MessagesOf gives up at a disagreement, while
 * Describe prints what can be read and names what does not fit. All functions work on their
 * arguments alone and share no state.
 */
#include "net_probe_wire.h"

#include <algorithm>
#include <cstdio>

namespace netkit {

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The polynomial is reflected, so bits leave at the low end and the low bit decides whether it
    // is mixed in.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

BundleKey KeyOf(const Bytes& datagram) {
  BundleKey key;
  // Without a length byte there is nothing to key, and the key stays zero.
  if (datagram.size() < 3) return key;
  key.length = datagram[2];
  // The length byte may claim more than has arrived, so it is cut to the bytes present.
  key.crc = Crc32(datagram.data(), std::min<size_t>(key.length, datagram.size()));
  return key;
}

Bytes Bundle(bool reliable, const std::vector<Bytes>& messages) {
  Bytes d{reliable ? kReliableBundle : kPlainBundle, static_cast<uint8_t>(messages.size()), 0};
  for (const Bytes& m : messages) {
    d.push_back(static_cast<uint8_t>(m.size()));
    d.insert(d.end(), m.begin(), m.end());
  }
  // The total is known only once all entries are in. Count and lengths are single bytes, so a
  // bundle has to stay within 255 bytes.
  d[2] = static_cast<uint8_t>(d.size());
  return d;
}

std::vector<Bytes> MessagesOf(const Bytes& d) {
  std::vector<Bytes> out;
  if (d.size() < 3 || d[0] > kReliableBundle || d[2] != d.size()) return {};
  size_t pos = 3;
  for (int i = 0; i < d[1]; ++i) {
    // The position is checked before its length byte is read; one bad entry drops the messages
    // already collected.
    if (pos >= d.size() || pos + 1 + d[pos] > d.size()) return {};
    out.emplace_back(d.begin() + static_cast<long>(pos + 1), d.begin() + static_cast<long>(pos + 1 + d[pos]));
    pos += 1 + d[pos];
  }
  return out;
}

Bytes Ack(const BundleKey& key) {
  return {kAck,
          static_cast<uint8_t>(key.crc),
          static_cast<uint8_t>(key.crc >> 8),
          static_cast<uint8_t>(key.crc >> 16),
          static_cast<uint8_t>(key.crc >> 24),
          key.length};
}

Bytes Probe(uint8_t step) { return {kProbe, step, 2}; }

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Hex32(uint32_t v) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

// The entries of a bundle, as far as they lie inside the datagram.
std::string DescribeBundle(const Bytes& d) {
  const bool reliable = d[0] == kReliableBundle;
  // Must come before the count and length bytes are read.
  if (d.size() < 3) return std::string(reliable ? "reliable" : "plain") + " bad=short";
  std::string s =
      std::string(reliable ? "reliable" : "plain") + " n=" + std::to_string(d[1]) + " len=" + std::to_string(d[2]);
  if (reliable) s += " crc=" + Hex32(KeyOf(d).crc);
  size_t pos = 3;
  std::string bad;
  // For {0, 3, 5, 1, 0x0b} the first entry moves `pos` from 3 to 5, the end, so the second round
  // stops with "count".
  for (int i = 0; i < d[1]; ++i) {
    if (pos >= d.size()) {
      bad = "count";
      break;
    }
    const size_t len = d[pos];
    if (pos + 1 + len > d.size()) {
      bad = "entry";
      break;
    }
    s += " msg=" + Hex(d.data() + pos + 1, len);
    pos += 1 + len;
  }
  if (bad.empty() && d[2] != d.size()) bad = "length";
  if (bad.empty() && pos != d.size()) bad = "tail";
  if (!bad.empty()) s += " bad=" + bad;
  return s;
}

}  // namespace

bool ParseHex(std::string_view text, Bytes& out) {
  out.clear();
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

std::string Hex(const uint8_t* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    s += kDigits[data[i] >> 4];
    s += kDigits[data[i] & 15];
  }
  return s;
}

std::string Describe(const Bytes& d) {
  std::string s = "size=" + std::to_string(d.size()) + " ";
  if (d.empty()) return s + "empty";
  switch (d[0]) {
    case kPlainBundle:
    case kReliableBundle:
      return s + DescribeBundle(d);
    case kAck:
      if (d.size() != 6) return s + "ack bad=size " + Hex(d);
      // The top byte is widened to unsigned first, as shifting it by 24 as an int could reach the
      // sign bit.
      return s + "ack crc=" + Hex32(d[1] | d[2] << 8 | d[3] << 16 | static_cast<uint32_t>(d[4]) << 24) +
             " len=" + std::to_string(d[5]);
    case kProbe:
      if (d.size() != 3) return s + "probe bad=size " + Hex(d);
      return s + "probe step=" + std::to_string(d[1]);
    default:
      return s + "other " + Hex(d);
  }
}

}  // namespace netkit
