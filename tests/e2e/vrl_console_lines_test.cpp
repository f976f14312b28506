// Console lines reaching the running game program: lines on standard input
// against the same lines in a configuration file run by "exec", and the
// configuration files of the start-up, which run announced.
#include <gtest/gtest.h>

#include <fstream>

#include "run_program.h"

namespace {

using vrltest::ProgramRun;

const std::map<std::string, std::string> kHeadless = {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}};

const char kLines[] =
    "fraglimit 7\n"
    "timelimit 12\n"
    "bind k kill\n"
    "unbind j\n";

struct ConfigRun {
  ProgramRun run;
  std::string written;  // check.cfg as "writeconfig check" wrote it
};

// A written file without its first line, which carries the time of writing.
std::string AfterHeader(const std::string& text) {
  const size_t eol = text.find('\n');
  return eol == std::string::npos ? std::string() : text.substr(eol + 1);
}

ConfigRun RunLines(const std::string& input, const std::string& config_text) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  if (!config_text.empty()) std::ofstream(home + "/mine.cfg") << config_text;
  ConfigRun c;
  c.run = vrltest::RunVrl(dir, home, {"+nosound"}, kHeadless, input + "writeconfig check\nquit\n");
  c.written = AfterHeader(vrltest::ReadFile(home + "/check.cfg"));
  return c;
}

TEST(VrlConsoleLines, StandardInputAndExecGiveTheSameSettings) {
  const ConfigRun base = RunLines("", "");
  const ConfigRun typed = RunLines(kLines, "");
  const ConfigRun execd = RunLines("exec mine\n", kLines);
  for (const ConfigRun* c : {&base, &typed, &execd}) {
    ASSERT_EQ(c->run.exit_code, 0) << c->run.out;
    ASSERT_FALSE(c->written.empty()) << c->run.out;
  }
  // The lines changed the settings, and both ways changed them alike.
  EXPECT_NE(base.written, typed.written);
  EXPECT_EQ(typed.written, execd.written);
  // Typed lines are echoed; a file's lines run quietly, and only the
  // announcement of the file shows.
  EXPECT_TRUE(typed.run.Has("console: fraglimit 7")) << typed.run.out;
  EXPECT_FALSE(execd.run.Has("console: fraglimit 7")) << execd.run.out;
  EXPECT_TRUE(execd.run.Has("console: execing mine.cfg")) << execd.run.out;
  EXPECT_FALSE(typed.run.Has("console: execing mine.cfg"));
}

TEST(VrlConsoleLines, StartUpRunsTheMainFileThenAutoexecAnnounced) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::ofstream(home + "/vrlconfig.cfg") << "fraglimit 3\n";
  std::ofstream(home + "/autoexec.cfg") << "fraglimit 4\n";
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, kHeadless, "writeconfig check\nquit\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const auto lines = r.Lines();
  const auto main_at = std::find(lines.begin(), lines.end(), "console: execing vrlconfig.cfg");
  const auto auto_at = std::find(lines.begin(), lines.end(), "console: execing autoexec.cfg");
  ASSERT_NE(main_at, lines.end()) << r.out;
  ASSERT_NE(auto_at, lines.end()) << r.out;
  EXPECT_LT(main_at, auto_at);
  // autoexec ran last, so its value holds.
  const std::string written = vrltest::ReadFile(home + "/check.cfg");
  EXPECT_NE(written.find("\nfraglimit 4\r\n"), std::string::npos) << written;
}

TEST(VrlConsoleLines, WithoutAutoexecOnlyTheMainFileRuns) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::ofstream(home + "/vrlconfig.cfg") << "fraglimit 3\n";
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, kHeadless, "quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.Count("console: execing vrlconfig.cfg"), 1) << r.out;
  EXPECT_EQ(r.Count("console: execing autoexec.cfg"), 0) << r.out;
}

// The lines after the start-up sequence, without the line that opened the
// console for typing.
std::vector<std::string> LinesAfterStartUp(const ProgramRun& r) {
  const auto all = r.Lines();
  auto at = std::find(all.begin(), all.end(), "--- Fs_Video ---");
  std::vector<std::string> out;
  if (at == all.end()) return out;
  for (++at; at != all.end(); ++at)
    if (*at != "console: toggleconsole") out.push_back(*at);
  return out;
}

TEST(VrlConsoleLines, StandardInputGivesTheOutputOfTypedLines) {
  const std::vector<std::string> lines = {"echo hello there", "fraglimit 7",   "fraglimit",
                                          "fraglimit 5000",   "  timelimit 9", "nosuchword"};
  std::string piped, script;
  int tick = 2;
  for (const auto& l : lines) {
    piped += l + "\n";
    script += std::to_string(tick) + " text " + l + "\n" + std::to_string(tick + 1) + " key down enter\n" +
              std::to_string(tick + 2) + " key up enter\n";
    tick += 3;
  }
  const std::map<std::string, std::string> env = {
      {"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}, {"VRL_QUIT_AFTER", std::to_string(tick + 2)}};

  vrltest::TempDir dir1;
  const ProgramRun from_stdin = vrltest::RunVrl(dir1, vrltest::CopyBase(dir1), {"+nosound"}, env, piped);
  vrltest::TempDir dir2;
  const std::string script_path = dir2 / "typed.txt";
  std::ofstream(script_path) << script;
  auto typed_env = env;
  typed_env["VRL_INPUT_SCRIPT"] = script_path;
  const ProgramRun typed = vrltest::RunVrl(dir2, vrltest::CopyBase(dir2), {"+nosound"}, typed_env, "toggleconsole\n");
  ASSERT_EQ(from_stdin.exit_code, 0) << from_stdin.out;
  ASSERT_EQ(typed.exit_code, 0) << typed.out;
  EXPECT_TRUE(from_stdin.Has("console: hello there")) << from_stdin.out;
  EXPECT_TRUE(from_stdin.Has("console: \"fraglimit\" is set to \"7\"")) << from_stdin.out;
  EXPECT_EQ(LinesAfterStartUp(from_stdin), LinesAfterStartUp(typed));
}

// A line from a configuration file is cut to the same length as a line on
// standard input.
TEST(VrlConsoleLines, EveryRoadCutsLinesAlike) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const std::string line = "echo " + std::string(5000, 'y');
  std::ofstream(home + "/long.cfg") << line << "\n";
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"}, kHeadless, line + "\nexec long\nquit\n");
  ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 2000);
  EXPECT_EQ(r.Count("console: " + std::string(4096 - 5, 'y')), 2);
}

// The debugging words of the console answer in a running game.
TEST(VrlConsoleLines, DebuggingWordsAnswer) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm2"}, kHeadless,
                                       "dee\nobjdump\nsobjdump\nsndrestart\nshit\nr\nquit\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  for (const char* line :
       {"console: M:dm2", "console: map objects:", "console: map special objects:", "console: ddd[0].objtype:=1;",
        "console: this command useless...", "console: lol", "console: client wh:640x480", "console: pd wh:640x480"})
    EXPECT_TRUE(r.Has(line)) << line << "\n" << r.out;
}

// The console key pressed by the input script opens the console, and a
// line typed there runs on Enter.
TEST(VrlConsoleLines, TheConsoleKeyOpensTheConsoleHeadless) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const std::string script = dir / "input.txt";
  std::ofstream(script) << "5 key down console\n6 key up console\n8 text echo typed\n10 key down enter\n"
                           "11 key up enter\n";
  auto env = kHeadless;
  env["VRL_INPUT_SCRIPT"] = script;
  env["VRL_QUIT_AFTER"] = "20";
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"}, env);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.Has("console: typed")) << r.out;
}

}  // namespace
