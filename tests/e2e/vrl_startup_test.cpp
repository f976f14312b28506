// The game program started headless: its start-up steps, frames, the end by
// "quit" on standard input or after a number of ticks, the files written at
// exit, and the fatal start-up failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run_program.h"

namespace {

using vrltest::ProgramRun;

const std::map<std::string, std::string> kStartupHeadless = {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}};

std::map<std::string, std::string> With(std::map<std::string, std::string> extra) {
  auto env = kStartupHeadless;
  for (auto& [k, v] : extra) env[k] = v;
  return env;
}

TEST(VrlStartup, StartsHeadlessAndQuitsFromStandardInput) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"}, kStartupHeadless, "echo typed line\ngamma 12\nquit\n");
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
  // The shipped settings leave the display gamma to the player.
  EXPECT_FALSE(r.Has("console: No gamma control allowed.")) << r.out;
  EXPECT_TRUE(r.Has("console: \"gamma\" is set to \"12\"")) << r.out;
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

// "+showinput" prints each held key once per tick, in a game as in the
// menu: the player step adds no line of its own.
TEST(VrlStartup, ShowInputPrintsEachHeldKeyOncePerTickInAGame) {
  struct Case {
    const char* what;
    const char* script;
    std::map<std::string, int> lines;
  };
  const Case cases[] = {
      {"one key", "3 key down a\n6 key up a\n", {{"console: KEY-A-65", 3}}},
      {"two keys overlapping",
       "2 key down a\n4 key down d\n6 key up a\n8 key up d\n",
       {{"console: KEY-A-65", 4}, {"console: KEY-D-68", 4}}},
  };
  for (const Case& c : cases) {
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const std::string script = dir / "input.txt";
    {
      std::ofstream s(script);
      s << c.script;
    }
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+showinput", "+map", "dm1"},
                                         With({{"VRL_QUIT_AFTER", "12"}, {"VRL_INPUT_SCRIPT", script}}));
    ASSERT_EQ(r.exit_code, 0) << c.what << "\n" << r.out;
    // A local player steps in every one of these ticks.
    ASSERT_TRUE(r.Has("Player created: #0 player")) << c.what << "\n" << r.out;
    for (const auto& [line, count] : c.lines)
      EXPECT_EQ(r.Count(line), count) << c.what << ": " << line << "\n" << r.out;
  }
}

TEST(VrlStartup, DontSaveConfigLeavesNoConfiguration) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::filesystem::remove(home + "/vrlconfig.cfg");
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, With({{"VRL_QUIT_AFTER", "3"}}));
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

// "protected" keeps every configuration file unwritten, the one a player
// asks for included, and reports none saved.
TEST(VrlStartup, ProtectedWritesNoConfiguration) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::filesystem::remove(home + "/vrlconfig.cfg");
  const ProgramRun r =
      vrltest::RunVrl(dir, home, {"+nosound", "protected"}, kStartupHeadless, "writeconfig mine\nquit\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(home + "/mine.cfg"));
  EXPECT_FALSE(r.Has("console: mine.cfg saved.")) << r.out;
  EXPECT_FALSE(std::filesystem::exists(home + "/vrlconfig.cfg"));
}

// Model folders whose descriptions are all invalid leave the program
// running on the fallback model; no model folder at all ends it, saying so
// once.
TEST(VrlStartup, ModelsThatCannotBeUsed) {
  const auto fatal_lines = [](const ProgramRun& r) {
    int n = 0;
    for (const auto& l : r.Lines()) n += l.find("FATAL ERROR: no models found.") != std::string::npos ? 1 : 0;
    return n;
  };
  {
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    for (const auto& e : std::filesystem::recursive_directory_iterator(home + "/models"))
      if (e.path().extension() == ".vmdl") std::ofstream(e.path()) << "[main]\nversion=1\n";
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"}, With({{"VRL_QUIT_AFTER", "10"}}));
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(fatal_lines(r), 0) << r.out;
    EXPECT_TRUE(r.Has("console: invalid model+skin name.")) << r.out;
    EXPECT_TRUE(r.Has("Player created: #0 player")) << r.out;
  }
  {
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    for (const auto& e : std::filesystem::directory_iterator(home + "/models")) std::filesystem::remove_all(e.path());
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"}, With({{"VRL_QUIT_AFTER", "10"}}));
    EXPECT_NE(r.exit_code, 0) << r.out;
    EXPECT_EQ(fatal_lines(r), 1) << r.out;
  }
}

}  // namespace
