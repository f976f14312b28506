#include "common/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Independent bitwise CRC-32 (no table) with the standard final inversion.
uint32_t BitwiseCrc32(const std::string& s) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : s) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}
}  // namespace

TEST(Crc32, CheckValueIsComplementOfStandard) {
  const char* s = "123456789";
  EXPECT_EQ(vrl::Crc32Update(0xFFFFFFFFu, s, 9), 0x340BC6D9u);
  EXPECT_EQ(~vrl::Crc32Update(0xFFFFFFFFu, s, 9), 0xCBF43926u);
}

TEST(Crc32, MatchesBitwiseOverLengthsAndChaining) {
  std::string data;
  for (int i = 0; i < 300; ++i) data.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
  for (size_t len : {0u, 1u, 2u, 3u, 7u, 64u, 255u, 300u}) {
    std::string part = data.substr(0, len);
    EXPECT_EQ(vrl::Crc32Update(0xFFFFFFFFu, part.data(), static_cast<uint32_t>(len)), ~BitwiseCrc32(part)) << len;
  }
  // Two steps over halves give the same as one step over the whole.
  uint32_t a = vrl::Crc32Update(0xFFFFFFFFu, data.data(), 100);
  a = vrl::Crc32Update(a, data.data() + 100, 200);
  EXPECT_EQ(a, vrl::Crc32Update(0xFFFFFFFFu, data.data(), 300));
  EXPECT_EQ(vrl::Crc32Update(0x12345678u, data.data(), 0), 0x12345678u);
}
