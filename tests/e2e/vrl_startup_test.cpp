// The game program started headless: its start-up steps, frames, the end by
// "quit" on standard input or after a number of ticks, the files written at
// exit, and the fatal start-up failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_program.h"

namespace {

using vrltest::ProgramRun;

const std::map<std::string, std::string> kHeadless = {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}};

std::map<std::string, std::string> With(std::map<std::string, std::string> extra) {
  auto env = kHeadless;
  for (auto& [k, v] : extra) env[k] = v;
  return env;
}

TEST(VrlStartup, StartsHeadlessAndQuitsFromStandardInput) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"}, kHeadless, "echo typed line\nquit\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The start-up steps in their order.
  const std::vector<std::string> steps = {
      "Base directory: \"" + home + "\"",
      "Loading graphics...",
      "Initializing Direct3D...",
      "Direct3D initialized... Using texture mode:",
      "X8R8G8B8",
      "A8R8G8B8",
      "--- Fs_SoundInit ---",
      "Sound disabled.",
      "--- Fs_VRLModels ---",
      "--- Fs_VRL_Network ---",
      "--- Fs_Configs ---",
      "--- Fs_ConsoleCmd ---",
      "Loading file \"contab.dat\"",
      "--- Fs_Video ---",
      "-- Direct3D8 closed --",
  };
  const auto lines = r.Lines();
  size_t at = 0;
  for (const auto& step : steps) {
    while (at < lines.size() && lines[at] != step) ++at;
    ASSERT_LT(at, lines.size()) << "missing or out of order: " << step << "\n" << r.out;
  }
  EXPECT_NE(r.out.find("typed line"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(home + "/vrlconfig.cfg"));
  const std::string log = vrltest::ReadFile(home + "/LOG.txt");
  EXPECT_NE(log.find("--- Fs_Video ---"), std::string::npos);
  EXPECT_NE(log.find("typed line"), std::string::npos);
}

TEST(VrlStartup, QuitsAfterTicksAndPlaysTheInputScript) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const std::string script = dir / "input.txt";
  {
    std::ofstream s(script);
    s << "3 key down a\n6 key up a\n";
  }
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+showinput"},
                                       With({{"VRL_QUIT_AFTER", "12"}, {"VRL_INPUT_SCRIPT", script}}));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The key is held for the polls of ticks 3, 4 and 5; each tick prints
  // the state of the previous poll.
  EXPECT_EQ(r.Count("console: KEY-A-65"), 3) << r.out;
  EXPECT_TRUE(std::filesystem::exists(home + "/LOG.txt"));
  EXPECT_TRUE(std::filesystem::exists(home + "/vrlconfig.cfg"));
}

TEST(VrlStartup, DontSaveConfigLeavesNoConfiguration) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::filesystem::remove(home + "/vrlconfig.cfg");
  const ProgramRun r =
      vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, With({{"VRL_QUIT_AFTER", "3"}}));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(home + "/vrlconfig.cfg"));
}

TEST(VrlStartup, MissingGraphicsArchiveIsFatal) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::filesystem::remove(home + "/system/graph.d");
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"}, With({{"VRL_QUIT_AFTER", "3"}}));
  EXPECT_NE(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.Has("console: Failed to open graph.d")) << r.out;
  EXPECT_FALSE(r.Has("Initializing Direct3D...")) << r.out;
  // A failed start writes no configuration over the player's own.
  EXPECT_FALSE(std::filesystem::exists(home + "/vrlconfig.cfg"));
}

TEST(VrlStartup, MissingGameDirectoryIsReportedAndTheStartGoesOn) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+game", "nosuchmod"}, With({{"VRL_QUIT_AFTER", "3"}}));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.Has("console: Error: GameDir not found: nosuchmod")) << r.out;
  EXPECT_TRUE(r.Has("--- Fs_Video ---")) << r.out;
}

TEST(VrlStartup, SoftwareSurfaceRunsFrames) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"},
                                       {{"VRL_VIDEO", "soft"}, {"VRL_FIXED_CLOCK", "1"}, {"VRL_QUIT_AFTER", "20"}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.Has("-- Direct3D8 closed --")) << r.out;
}

}  // namespace
