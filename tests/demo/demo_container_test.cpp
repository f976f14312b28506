// The demo file: the signature and one bzip2 stream of the demo stream;
// whatever is not a whole demo of ours is refused with nothing unpacked,
// and a stream that would unpack past the cap is stopped there.
#include "game/demo/demo_container.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/bzip2_codec.h"

namespace {

using vrl::DemoFileError;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Bytes that compress badly (a simple generator), so a stream of them
// spans more than one 900 kB bzip2 block.
std::vector<uint8_t> Noise(size_t n) {
  std::vector<uint8_t> out(n);
  uint32_t x = 12345;
  for (auto& b : out) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return out;
}

std::vector<uint8_t> Pack(const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> file;
  EXPECT_EQ(vrl::PackDemoFile(stream, file), DemoFileError::kNone);
  return file;
}

TEST(DemoContainer, AStreamComesBackFromItsFile) {
  const std::vector<uint8_t> streams[] = {{}, Bytes("VDEM and some records"), Noise(2'000'000)};
  for (const auto& stream : streams) {
    const std::vector<uint8_t> file = Pack(stream);
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "VRLDEMO-");
    // A standard bzip2 stream with 900 kB blocks follows the signature.
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "BZh9");
    std::vector<uint8_t> back = Bytes("stale");
    EXPECT_EQ(vrl::UnpackDemoFile(file.data(), file.size(), back), DemoFileError::kNone) << stream.size();
    EXPECT_EQ(back, stream);
  }
}

TEST(DemoContainer, WhatIsNotAWholeDemoIsRefused) {
  const std::vector<uint8_t> good = Pack(Noise(5000));
  std::vector<uint8_t> bzip_only;
  ASSERT_TRUE(vrl::Bzip2Compress(good.data(), 100, bzip_only));
  auto with_head = [&](const std::string& head) {
    std::vector<uint8_t> f = Bytes(head);
    f.insert(f.end(), good.begin() + 8, good.end());
    return f;
  };
  std::vector<uint8_t> flipped = good;
  flipped[flipped.size() / 2] ^= 0x5A;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    DemoFileError error;
  } cases[] = {
      {"empty", {}, DemoFileError::kTooShort},
      {"seven bytes", Bytes("VRLDEMO"), DemoFileError::kTooShort},
      {"the editor's signature", with_head("BZIP0001"), DemoFileError::kBadSignature},
      {"another case", with_head("vrldemo-"), DemoFileError::kBadSignature},
      {"a bare bzip2 stream", bzip_only, DemoFileError::kBadSignature},
      {"the signature alone", Bytes("VRLDEMO-"), DemoFileError::kDamaged},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 20), DemoFileError::kDamaged},
      {"a damaged byte", flipped, DemoFileError::kDamaged},
      {"a lying stream head", Bytes("VRLDEMO-BZh91AY&SYnot really bzip2 data at all"), DemoFileError::kDamaged},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out = Bytes("stale");
    EXPECT_EQ(vrl::UnpackDemoFile(c.file.data(), c.file.size(), out), c.error) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
    EXPECT_STRNE(vrl::DemoFileErrorText(c.error), vrl::DemoFileErrorText(DemoFileError::kNone)) << c.what;
  }
}

TEST(DemoContainer, UnpackingStopsAtTheCap) {
  // Ten megabytes of zeros pack into a few dozen bytes.
  const std::vector<uint8_t> bomb = Pack(std::vector<uint8_t>(10u << 20, 0));
  ASSERT_LT(bomb.size(), 2000u);
  std::vector<uint8_t> out;
  EXPECT_EQ(vrl::UnpackDemoFile(bomb.data(), bomb.size(), out, 1u << 20), DemoFileError::kTooLarge);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(vrl::UnpackDemoFile(bomb.data(), bomb.size(), out, 10u << 20), DemoFileError::kNone);
  EXPECT_EQ(out.size(), 10u << 20);
}

}  // namespace
