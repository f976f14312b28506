// The four programs started where no display is (over ssh, say): the game
// says so in one line and runs without a window, as VRL_VIDEO=null does;
// the Qt programs end with one line saying what to do, exit status 1.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_program.h"

namespace {

using vrltest::ProgramRun;

// Ahead of a program: the environment with no display and no choice of a
// back end that needs none.
const std::vector<std::string> kNoDisplay = {"env",       "-u", "DISPLAY",         "-u", "WAYLAND_DISPLAY", "-u",
                                             "VRL_VIDEO", "-u", "SDL_VIDEODRIVER", "-u", "QT_QPA_PLATFORM"};

TEST(NoDisplay, TheGameRunsWithoutAWindowAndSaysSo) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, {{"VRL_FIXED_CLOCK", "1"}},
                                       "echo still here\nquit\n", kNoDisplay);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.Count("console: No display found (DISPLAY and WAYLAND_DISPLAY are not set): running without a window, "
                    "as VRL_VIDEO=null does."),
            1)
      << r.out;
  EXPECT_TRUE(r.Has("console: still here")) << r.out;
}

TEST(NoDisplay, TheQtProgramsEndWithOneLine) {
  for (const char* program : {"editor/tessarc", "chat/vrlchat", "setup/setup"}) {
    SCOPED_TRACE(program);
    const std::string path = vrltest::BinaryDir() + "/" + program;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not built";
    vrltest::TempDir dir;
    const std::string out = dir / "out.txt";
    std::string cmd = "cd '" + dir.Path() + "' && VRL_HOME='" + dir.Path() + "' timeout 60";
    for (const auto& word : kNoDisplay) cmd += " '" + word + "'";
    cmd += " '" + path + "' > '" + out + "' 2>&1";
    const ProgramRun r = vrltest::RunToFile(cmd, out);
    const std::string name = std::filesystem::path(program).filename();
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_EQ(r.out, name +
                         ": no display found (DISPLAY and WAYLAND_DISPLAY are not set): start it in a desktop "
                         "session, or over ssh with X forwarding (ssh -X).\n");
  }
}

}  // namespace
