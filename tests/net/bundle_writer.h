// Bundles as the wire carries them, built from their messages: for the
// tests and the datagram fuzz target's seeds.
#pragma once
#include <cstdint>
#include <vector>

namespace vrltest {

// [kind][count][total length] then each message as its length byte and
// its bytes.
inline std::vector<uint8_t> Bundle(uint8_t kind, const std::vector<std::vector<uint8_t>>& messages) {
  std::vector<uint8_t> out{kind, static_cast<uint8_t>(messages.size()), 0};
  for (const auto& m : messages) {
    out.push_back(static_cast<uint8_t>(m.size()));
    out.insert(out.end(), m.begin(), m.end());
  }
  out[2] = static_cast<uint8_t>(out.size());
  return out;
}

}  // namespace vrltest
