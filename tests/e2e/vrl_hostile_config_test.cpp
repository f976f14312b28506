// What the running game does with configuration files and scripts made to
// hurt it: a main file it could not read is kept, not written over; a
// failed write says only that it failed; files that run one another end
// quickly with a few lines; a temporary file left by an interrupted write
// goes away; a written setting reads back as it was; a huge script line is
// refused without the memory to split it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "as_player.h"
#include "run_program.h"

namespace {

using vrltest::ProgramRun;
namespace fs = std::filesystem;

const std::map<std::string, std::string> kHostileConfigHeadless = {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}};

bool Shows(const ProgramRun& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

int CountShown(const ProgramRun& r, const std::string& text) {
  int n = 0;
  for (const auto& l : r.Lines()) n += l.find(text) != std::string::npos ? 1 : 0;
  return n;
}

void Write(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

std::string Repeat(const std::string& line, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += line;
  return s;
}

bool PlayerCanRunGame() { return vrltest::PlayerCanRun(vrltest::BinaryDir() + "/game/vrl"); }

using vrltest::AsPlayer;

const std::string kPlayerConfig = "name Keeper\r\nbind f7 kill\r\n";

// A main configuration file that is there but is not read (too large, not
// a regular file, not readable) is named with the reason and left as it
// was at exit; made readable again, its name and binds are still there.
TEST(VrlHostileConfig, AMainFileThatWasNotReadIsKept) {
  const struct Case {
    const char* what;
    const char* reason;
  } cases[] = {
      {"too large", "vrlconfig.cfg not run: it is too large (more than 1 MB)."},
      {"pipe", "vrlconfig.cfg not run: it is not a regular file."},
      {"unreadable", "vrlconfig.cfg not run: it cannot be read (Permission denied)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const std::string cfg = home + "/vrlconfig.cfg";
    const std::string what = c.what;
    std::string before;
    if (what == "too large") before = kPlayerConfig + std::string(1u << 20, ' ');
    if (what == "unreadable") before = kPlayerConfig;
    if (what == "pipe") ASSERT_EQ(::mkfifo(cfg.c_str(), 0600), 0);
    else Write(cfg, before);
    std::vector<std::string> launcher;
    if (what == "unreadable") {
      if (!PlayerCanRunGame()) {
        std::printf("the unreadable case needs a user other than root who can run the game: left out\n");
        continue;
      }
      launcher = AsPlayer(dir);
      ASSERT_EQ(::chmod(cfg.c_str(), 0), 0);
    }
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"}, kHostileConfigHeadless, "quit\n", launcher);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(Shows(r, c.reason)) << r.out;
    EXPECT_FALSE(Shows(r, "vrlconfig.cfg not found")) << r.out;
    EXPECT_EQ(CountShown(r, "vrlconfig.cfg not written: it was not read"), 1) << r.out;
    // Nothing was read: the session has the default controls.
    EXPECT_TRUE(r.Has("console: player 1 controls now default.")) << r.out;
    EXPECT_TRUE(r.Has("console: player 2 controls now default.")) << r.out;
    if (what == "pipe") {
      struct stat st {};
      ASSERT_EQ(::lstat(cfg.c_str(), &st), 0);
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
      continue;
    }
    ASSERT_EQ(::chmod(cfg.c_str(), 0644), 0);
    EXPECT_EQ(vrltest::ReadFile(cfg), before);
    if (what != "unreadable") continue;
    const ProgramRun again = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, kHostileConfigHeadless,
                                             "name\nbind f7\nquit\n", launcher);
    ASSERT_EQ(again.exit_code, 0) << again.out;
    EXPECT_TRUE(again.Has("console: \"name\" is \"Keeper\"")) << again.out;
    EXPECT_TRUE(again.Has("console: \"f7\" binded to \"kill\"")) << again.out;
  }
}

// A write that fails prints that it failed and why, and nothing that says
// it worked; a file that was there (writable itself, in a folder that is
// not) keeps its bytes.
TEST(VrlHostileConfig, AFailedWriteSaysOnlyThat) {
  vrltest::TempDir dir;
  if (!PlayerCanRunGame()) GTEST_SKIP() << "needs a user other than root who can run the game";
  const std::string home = vrltest::CopyBase(dir);
  Write(home + "/kept.txt", "an earlier log");
  const auto launcher = AsPlayer(dir);
  ASSERT_EQ(::chmod(home.c_str(), 0555), 0);
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, kHostileConfigHeadless,
                                       "writeconfig other\nsavelog mylog.txt\nsavelog kept.txt\nquit\n", launcher);
  ::chmod(home.c_str(), 0755);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.Count("console: Could not write other.cfg: Permission denied."), 1) << r.out;
  EXPECT_EQ(r.Count("console: Could not write mylog.txt: Permission denied."), 1) << r.out;
  EXPECT_EQ(r.Count("console: Could not write kept.txt: Permission denied."), 1) << r.out;
  EXPECT_EQ(CountShown(r, "saved"), 0) << r.out;
  EXPECT_FALSE(fs::exists(home + "/other.cfg"));
  EXPECT_FALSE(fs::exists(home + "/mylog.txt"));
  EXPECT_EQ(vrltest::ReadFile(home + "/kept.txt"), "an earlier log");
}

// Files that run one another: a cycle is refused with one line however
// often it is tried, and one exec runs a bounded number of files.
TEST(VrlHostileConfig, FilesThatRunOneAnotherEndWithAFewLines) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  Write(home + "/a.cfg", Repeat("exec b\n", 10));
  Write(home + "/b.cfg", Repeat("exec a\n", 10));
  // Ten times ten times a leaf, no cycle: 111 files for one exec.
  Write(home + "/x.cfg", Repeat("exec y\n", 10));
  Write(home + "/y.cfg", Repeat("exec z\n", 10));
  Write(home + "/z.cfg", "echo leaf\n");
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, kHostileConfigHeadless,
                                       "exec a\nexec x\necho done\nquit\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.Count("console: a.cfg not run: it is already running."), 1) << r.out;
  EXPECT_EQ(r.Count("console: b.cfg not run: it is already running."), 0) << r.out;
  EXPECT_EQ(r.Count("console: execing a.cfg"), 1) << r.out;
  EXPECT_EQ(r.Count("console: execing b.cfg"), 10) << r.out;
  const int leaves = r.Count("console: leaf");
  EXPECT_GT(leaves, 0) << r.out;
  EXPECT_LT(leaves, 64) << r.out;
  EXPECT_EQ(CountShown(r, "More configuration files not run: one exec runs at most"), 1) << r.out;
  EXPECT_TRUE(r.Has("console: done")) << r.out;
  EXPECT_LT(r.Lines().size(), 400u) << r.out;
}

// A temporary file of the main file's name, left by a write that was
// killed, is gone after a start-up that writes nothing; one of another
// file's name after that file is written.
TEST(VrlHostileConfig, AStaleTemporaryFileIsRemoved) {
  const struct Case {
    const char* temp;
    const char* input;
  } cases[] = {
      {"vrlconfig.cfg.tmp~", "quit\n"},
      {"other.cfg.tmp~", "writeconfig other\nquit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.temp);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    Write(home + "/vrlconfig.cfg", kPlayerConfig);
    Write(home + "/" + c.temp, "name Half");
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, kHostileConfigHeadless, c.input);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_FALSE(fs::exists(home + "/" + c.temp)) << r.out;
    EXPECT_EQ(vrltest::ReadFile(home + "/vrlconfig.cfg"), kPlayerConfig);
  }
}

// A written server name reads back as it was, however many double quotes
// it holds; one that no line can hold is left out with a line saying so.
TEST(VrlHostileConfig, AWrittenServerNameReadsBackAsItWas) {
  const std::string quotes(30, '"');
  const struct Case {
    std::string set, shown;
  } cases[] = {
      {quotes + "x", quotes},
      {"My \"Server\"", "My \"Server\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const ProgramRun w = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, kHostileConfigHeadless,
                                         "sv_hostname " + c.set + "\nwriteconfig q\nquit\n");
    ASSERT_EQ(w.exit_code, 0) << w.out;
    ASSERT_TRUE(w.Has("console: q.cfg saved.")) << w.out;
    const ProgramRun r =
        vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, kHostileConfigHeadless, "exec q\nsv_hostname\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(r.Has("console: \"sv_hostname\" is \"" + c.shown + "\"")) << r.out;
  }
  // A carriage return inside the name (possible on standard input) would
  // end the line in the file.
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const ProgramRun w = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, kHostileConfigHeadless,
                                       "sv_hostname a\rb\nwriteconfig q\nquit\n");
  ASSERT_EQ(w.exit_code, 0) << w.out;
  EXPECT_TRUE(w.Has("console: sv_hostname not saved in q.cfg: a configuration line cannot hold it.")) << w.out;
  EXPECT_EQ(vrltest::ReadFile(home + "/q.cfg").find("sv_hostname"), std::string::npos);
}

// A script line of 60 MB of words is refused before it is split: the run
// takes little more memory than one with a short line.
TEST(VrlHostileConfig, AHugeScriptLineIsRefusedBeforeItIsSplit) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::map<std::string, std::string> env = kHostileConfigHeadless;
  env["VRL_INPUT_SCRIPT"] = dir / "script.txt";
  Write(dir / "script.txt", "0 text a a a\n");
  const ProgramRun small = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, env, "quit\n");
  ASSERT_EQ(small.exit_code, 0) << small.out;
  Write(dir / "script.txt", "0 text " + Repeat("a ", 30 << 20) + "\n");
  const ProgramRun big = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, env, "quit\n");
  ASSERT_EQ(big.exit_code, 0) << big.out;
  EXPECT_TRUE(big.Has("input script line 1 not understood")) << big.out;
  // The 60 MB text is read whole; splitting it into words would take
  // about eight times that again.
  EXPECT_LT(big.peak_kb - small.peak_kb, 300 * 1024) << big.peak_kb << " " << small.peak_kb;
}

}  // namespace

namespace {

// The remote console password never reaches the output or the log, however
// a line carries it: after leading blanks or a tab, inside a bind (made,
// shown, run), in chat, and in lines run before it was set; the log, like
// every file that may hold it, is readable by its owner only.
TEST(VrlHostileConfig, ThePasswordIsNeverInTheOutputOrTheLog) {
  const struct Case {
    const char* what;
    std::string config;  // autoexec.cfg
    std::string input;   // standard input
  } cases[] = {
      {"typed lines", "",
       " rconpassword Secret1\n\trconpassword Secret1\n  RCONPASSWORD \"Secret1\"\nrconpassword Secret1\n"
       "bind k \"rconpassword Secret1\"\nbind k\nsay Secret1\necho Secret1\n"},
      {"configuration lines",
       " rconpassword Secret1\r\n\trconpassword Secret1\r\nbind j \"rconpassword Secret1\"\r\n"
       "rconpassword Secret1\r\nbind j\r\necho Secret1\r\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    if (!c.config.empty()) Write(home + "/autoexec.cfg", c.config);
    const ProgramRun r =
        vrltest::RunVrl(dir, home, {"+nosound"}, kHostileConfigHeadless, c.input + "rconpassword\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // The password was set and the lines ran.
    ASSERT_TRUE(r.Has("console: \"rconpassword\" is \"*******\". To disable rcon type \"rconpassword unset\""))
        << r.out;
    const std::string log = vrltest::ReadFile(home + "/LOG.txt");
    ASSERT_NE(log.find("-- Direct3D8 closed --"), std::string::npos) << log;
    for (const std::string& text : {r.out, log}) {
      std::string lower = text;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(lower.find("secret1"), std::string::npos) << text;
    }
    for (const char* file : {"LOG.txt", "vrlconfig.cfg"}) {
      struct stat st {};
      ASSERT_EQ(::stat((home + "/" + file).c_str(), &st), 0) << file;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
  }
}

}  // namespace
