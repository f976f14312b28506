/*
 * Checks which paths CheckSoundFile accepts and how SoundFileFaultText words each refusal. The one
 * test fills a temporary directory with files around a size cap, links, a pipe and a folder, then
 * walks a table of names; the fault got from the first function is passed to the second.
 */
#include "game/sound/sound_file_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/common/test_dir.h"

namespace {

namespace fs = std::filesystem;
using vrl::SoundFileFault;

TEST(SoundFileCheck, OnlyRegularFilesUnderTheCapPass) {
  vrltest::TempDir t;
  constexpr uint64_t kCap = 1000;
  std::ofstream(t / "small.wav") << "RIFF";
  // The cap is inclusive: exactly 1000 bytes pass and 1001 are refused.
  std::ofstream(t / "edge.wav") << std::string(kCap, 'x');
  std::ofstream(t / "over.wav") << std::string(kCap + 1, 'x');
  fs::create_symlink("small.wav", t / "link.wav");
  // A link is judged by its target, and this target is an endless device, so its type has to be
  // refused.
  fs::create_symlink("/dev/zero", t / "zero.wav");
  fs::create_symlink("nothing.wav", t / "dangling.wav");
  ASSERT_EQ(::mkfifo((t / "pipe.wav").c_str(), 0600), 0);
  fs::create_directory(t / "folder.wav");
  const struct {
    const char* name;
    SoundFileFault fault;
    const char* text;
  } cases[] = {
      {"small.wav", SoundFileFault::kNone, ""},
      {"edge.wav", SoundFileFault::kNone, ""},
      {"link.wav", SoundFileFault::kNone, ""},
      {"over.wav", SoundFileFault::kTooLarge, "too large (more than 1000 bytes)"},
      {"zero.wav", SoundFileFault::kNotRegular, "not a regular file"},
      {"pipe.wav", SoundFileFault::kNotRegular, "not a regular file"},
      {"folder.wav", SoundFileFault::kNotRegular, "not a regular file"},
      {"dangling.wav", SoundFileFault::kMissing, "not found"},
      {"absent.wav", SoundFileFault::kMissing, "not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SoundFileFault got = vrl::CheckSoundFile(t / c.name, kCap);
    EXPECT_EQ(got, c.fault);
    EXPECT_EQ(vrl::SoundFileFaultText(got, kCap), c.text);
  }
  // The wording depends on the cap passed in: 1000 is given in bytes, this one in MB.
  EXPECT_EQ(vrl::SoundFileFaultText(SoundFileFault::kTooLarge, vrl::kMaxSampleFileBytes),
            "too large (more than 32 MB)");
}

}  // namespace
