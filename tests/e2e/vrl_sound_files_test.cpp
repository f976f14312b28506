// Sound files that are not regular files, or too large, never reach the
// mixer: a link to /dev/zero (read without end) and a named pipe (waits
// for a writer forever) among the game's samples, a model's sounds and
// the music are refused with a line naming the file, and start-up goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using vrltest::ProgramRun;

TEST(VrlSoundFiles, OnlyRegularFilesUnderTheCapReachTheMixer) {
  enum Kind { kZeroLink, kPipe, kHuge };
  const struct Case {
    int run;  // the play list is a file in the first run, a pipe in the second
    const char* rel;
    Kind kind;
    std::string line;  // the refusal; empty: the usual one for samples
  } cases[] = {
      {1, "sound/Bounce.wav", kZeroLink, ""},
      {1, "sound/rail.wav", kPipe, ""},
      {1, "sound/expl.wav", kHuge, ""},
      {1, "models/dovav/death1.wav", kZeroLink, ""},
      {1, "models/dovav/jump1.wav", kPipe, ""},
      {1, "music/zero.mp3", kZeroLink, "console: vrlamp: error playing music/zero.mp3 (not a regular file)"},
      {2, "music/mp3list.dat", kPipe, ""},
  };
  for (int run : {1, 2}) {
    SCOPED_TRACE(run);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    if (run == 1) std::ofstream(home + "/music/mp3list.dat") << "music/zero.mp3\r\n";
    for (const Case& c : cases) {
      if (c.run != run) continue;
      const std::string path = home + "/" + c.rel;
      fs::remove(path);
      if (c.kind == kZeroLink) fs::create_symlink("/dev/zero", path);
      if (c.kind == kPipe) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      }
      if (c.kind == kHuge) {
        std::ofstream(path) << "RIFF";
        fs::resize_file(path, (32u << 20) + 1);
      }
    }
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+dontsavecfg"}, {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}},
                                         "mp3play\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 4000);
    for (const Case& c : cases) {
      if (c.run != run) continue;
      SCOPED_TRACE(c.rel);
      const std::string why = c.kind == kHuge ? "too large (more than 32 MB)" : "not a regular file";
      const std::string line =
          !c.line.empty() ? c.line : "console: Sound " + home + "/" + c.rel + " not loaded: " + why;
      EXPECT_EQ(r.Count(line), 1) << r.out.substr(0, 4000);
    }
    // Start-up went on to the end: the typed line ran (in the first run its
    // refusal is the music line above), with the refused list taken as empty.
    if (run == 2) {
      EXPECT_TRUE(r.Has("console: file mp3list.dat is empty")) << r.out.substr(0, 4000);
    }
  }
}

}  // namespace
