// The demo file: the signature and one bzip2 stream of the demo stream;
// whatever is not a whole demo of ours is refused with nothing unpacked,
// and a stream that would unpack past the cap is stopped there.
#include "game/demo/demo_container.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/bzip2_codec.h"
#include "game/platform/stop_signal.h"
#include "tests/common/test_dir.h"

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

// A stream larger than one pass keeps is measured first, then unpacked
// whole; past the cap it is refused, whichever pass finds it.
TEST(DemoContainer, AStreamLargerThanOnePassComesBackWholeUpToTheCap) {
  const std::vector<uint8_t> noise = Noise(1'500'000);
  std::vector<uint8_t> runs(2u << 20);
  for (size_t i = 0; i < runs.size(); ++i) runs[i] = static_cast<uint8_t>(i / 1000);
  for (const std::vector<uint8_t>* stream : {&noise, &std::as_const(runs)}) {
    const std::vector<uint8_t> file = Pack(*stream);
    const size_t n = stream->size();
    std::vector<uint8_t> out;
    const struct {
      size_t max_stream, one_pass;
      DemoFileError error;
    } cases[] = {
        {n, 1u << 20, DemoFileError::kNone},      {n, n, DemoFileError::kNone},
        {n, n - 1, DemoFileError::kNone},         {n - 1, 1u << 20, DemoFileError::kTooLarge},
        {n - 1, n + 1, DemoFileError::kTooLarge}, {2 * n, 4096, DemoFileError::kNone},
    };
    for (const auto& c : cases) {
      out = Bytes("stale");
      EXPECT_EQ(vrl::UnpackDemoFile(file.data(), file.size(), out, c.max_stream, c.one_pass), c.error)
          << n << " " << c.max_stream << " " << c.one_pass;
      if (c.error == DemoFileError::kNone) EXPECT_TRUE(out == *stream) << n << " " << c.one_pass;
      else EXPECT_TRUE(out.empty());
    }
  }
  // A damaged body is refused on the measuring pass.
  std::vector<uint8_t> flipped = Pack(noise);
  flipped[flipped.size() / 2] ^= 0x5A;
  std::vector<uint8_t> out;
  EXPECT_EQ(vrl::UnpackDemoFile(flipped.data(), flipped.size(), out, noise.size(), 1u << 20), DemoFileError::kDamaged);
  EXPECT_TRUE(out.empty());
}

TEST(DemoContainer, UnpackingGivesWayToAStopSignal) {
  const std::vector<uint8_t> file = Pack(std::vector<uint8_t>(1u << 20, 7));
  vrl::InstallStopSignalHandlers();
  std::raise(SIGTERM);
  std::vector<uint8_t> out;
  const DemoFileError e = vrl::UnpackDemoFile(file.data(), file.size(), out);
  vrl::ClearStopRequest();
  EXPECT_EQ(e, DemoFileError::kStopped);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(vrl::UnpackDemoFile(file.data(), file.size(), out), DemoFileError::kNone);
}

// The registry as the game builds it at start: module 0, then the optional
// libraries found beside the program; one line for each that is there but
// refused, none for those that are missing.
TEST(DemoContainer, OptionalModulesBesideTheProgramWidenWhatPlays) {
  const std::string modules = std::string(VRL_BINARY_DIR) + "/tests/common/vrlarc_";
  vrltest::TempDir empty, dir;
  EXPECT_TRUE(vrl::RegisterDemoModules(empty.Path()).empty());
  EXPECT_EQ(vrl::DemoModules().CompressionModules().size(), 1u);
  EXPECT_EQ(std::string(vrl::BZModuleInfo().signature, 8), "VRLDEMO-");

  std::filesystem::copy_file(modules + "wrongid.so", dir / "PowerRANK.so");
  std::filesystem::copy_file(modules + "good.so", dir / "PowerZIP.so");
  std::ofstream(dir / "PowerPPM.so") << "text";
  const std::vector<std::string> lines = vrl::RegisterDemoModules(dir.Path());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Compression module PowerRANK.so refused: its interface id is not ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("Compression module PowerPPM.so refused: it is not a library", 0), 0u) << lines[1];
  ASSERT_EQ(vrl::DemoModules().CompressionModules().size(), 2u);

  // The test module turns every byte over behind its signature.
  const std::vector<uint8_t> stream = Bytes("VDEM and some records");
  std::vector<uint8_t> file = Bytes("VRLTEST1");
  for (uint8_t b : stream) file.push_back(b ^ 0x5A);
  std::vector<uint8_t> out;
  EXPECT_EQ(vrl::UnpackDemoFile(file.data(), file.size(), out), DemoFileError::kNone);
  EXPECT_EQ(out, stream);
  EXPECT_EQ(vrl::UnpackDemoFile(file.data(), file.size(), out, stream.size() - 1), DemoFileError::kTooLarge);
  // Recording still packs with module 0.
  const std::vector<uint8_t> recorded = Pack(stream);
  EXPECT_EQ(std::string(recorded.begin(), recorded.begin() + 8), "VRLDEMO-");

  vrl::UnloadDemoModules();
  EXPECT_EQ(vrl::UnpackDemoFile(file.data(), file.size(), out), DemoFileError::kBadSignature);
  EXPECT_TRUE(vrl::RegisterDemoModules(empty.Path()).empty());
  EXPECT_EQ(vrl::UnpackDemoFile(file.data(), file.size(), out), DemoFileError::kBadSignature);
}

}  // namespace
