#include "game/frame/console_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/file_paths.h"
#include "tests/common/test_dir.h"
#include "tests/world/fixtures/world_fixture.h"

namespace {

// Points standard output at a file for the life of the object.
class StdoutToFile {
 public:
  explicit StdoutToFile(const std::string& path) {
    std::fflush(stdout);
    saved_ = ::dup(1);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::close(fd);
  }
  ~StdoutToFile() {
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
  }

 private:
  int saved_;
};

std::string Slurp(const std::string& path) {
  std::string s;
  vrl::ReadWholeFile(path, s);
  return s;
}

class ConsoleWindowTest : public vrltest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    vrl::ResetConsoleWindow();
    vrl::WorldToFrame().ConsoleWindowLine = vrl::ConsoleWindowAddLine;
  }
  vrltest::TempDir dir_;
};

TEST_F(ConsoleWindowTest, EachLineReachesStandardOutputAtOnce) {
  const std::string out = dir_ / "stdout.txt";
  StdoutToFile redirect(out);
  vrl::ConsoleWindowAddLine("-- start --");
  // Read straight from the file: the line must already be there.
  EXPECT_EQ(Slurp(out), "-- start --\n");
  vrl::ConsolePrint("^1Hello ^7world");
  EXPECT_EQ(Slurp(out), "-- start --\nconsole: Hello world\n");
  vrl::Tplayer p{};
  p.name = "^4Blue^7Guy";
  vrl::RegisterPlayer(p);
  EXPECT_EQ(Slurp(out), "-- start --\nconsole: Hello world\nPlayer created: #0 BlueGuy\n");
  ASSERT_EQ(vrl::ConsoleWindowLineCount(), 3u);
  EXPECT_EQ(vrl::ConsoleWindowLineAt(0), "-- start --");
  EXPECT_EQ(vrl::ConsoleWindowLineAt(2), "Player created: #0 BlueGuy");
  EXPECT_EQ(vrl::ConsoleWindowLineAt(3), "");
}

TEST_F(ConsoleWindowTest, ControlCharactersCannotBreakOrSteerTheLine) {
  const std::string out = dir_ / "stdout.txt";
  StdoutToFile redirect(out);
  vrl::ConsoleWindowAddLine(std::string("a\nb\x1b[2Jc\r\x7f") + "\xc3\xa9");
  EXPECT_EQ(Slurp(out), "a?b?[2Jc??\xc3\xa9\n");
}

TEST_F(ConsoleWindowTest, MemoKeepsTheNewestLines) {
  StdoutToFile redirect(dir_ / "stdout.txt");
  const size_t total = vrl::kConsoleWindowMemoMax + 5;
  for (size_t i = 0; i < total; ++i) vrl::ConsoleWindowAddLine("l" + std::to_string(i));
  EXPECT_EQ(vrl::ConsoleWindowLineCount(), vrl::kConsoleWindowMemoMax);
  EXPECT_EQ(vrl::ConsoleWindowLineAt(0), "l5");
  EXPECT_EQ(vrl::ConsoleWindowLineAt(vrl::kConsoleWindowMemoMax - 1), "l" + std::to_string(total - 1));
}

TEST_F(ConsoleWindowTest, LogFileAtExit) {
  StdoutToFile redirect(dir_ / "stdout.txt");
  vrl::ConsoleWindowAddLine("Loading...");
  vrl::ConsolePrint("^2ready");
  EXPECT_TRUE(vrl::SaveConsoleLog(dir_.Path()));
  EXPECT_EQ(Slurp(dir_ / "LOG.txt"), "Loading...\nconsole: ready\n");

  // With `log` off nothing is written.
  vrltest::TempDir other;
  vrl::Vars().log = 0;
  EXPECT_FALSE(vrl::SaveConsoleLog(other.Path()));
  EXPECT_FALSE(vrl::FileExists(other / "LOG.txt"));
  EXPECT_EQ(vrl::ConsoleLinesPrinted(), 1u);

  // A folder that cannot take it: the failure is printed.
  vrl::Vars().log = 1;
  EXPECT_FALSE(vrl::SaveConsoleLog(dir_ / "missing"));
  EXPECT_EQ(vrl::ConsoleHistoryLine(0), "cannot save log.txt.");
}

TEST_F(ConsoleWindowTest, LogReplacesAnExistingFileOfAnyCase) {
  StdoutToFile redirect(dir_ / "stdout.txt");
  ASSERT_TRUE(vrl::WriteWholeFile(dir_ / "log.txt", "old run\n"));
  vrl::ConsoleWindowAddLine("new run");
  EXPECT_TRUE(vrl::SaveConsoleLog(dir_.Path()));
  EXPECT_EQ(Slurp(dir_ / "log.txt"), "new run\n");
  EXPECT_FALSE(vrl::FileExists(dir_ / "LOG.txt"));
}

// The remote console password reaches neither standard output nor the
// log: a line that names the command after blanks or a tab, or holds it in
// a bind, is masked from the word on; a line that holds the password is
// masked where it stands, also when it was printed before the password was
// set. The log is for its owner only, and so is the one a signal handler
// writes at the last moment, which ends with its own line.
TEST_F(ConsoleWindowTest, ThePasswordIsMaskedInTheOutputAndTheLog) {
  const std::string out = dir_ / "stdout.txt";
  StdoutToFile redirect(out);
  vrl::Vars().rconpassword.clear();
  vrl::ConsoleWindowAddLine("known early: Secret1");
  vrl::ConsoleWindowAddLine(" rconpassword Secret1");
  vrl::ConsoleWindowAddLine("\tRconPassword Secret1");
  vrl::ConsoleWindowAddLine("bind k \"rconpassword Secret1\"");
  vrl::Vars().rconpassword = "Secret1";
  vrl::ConsolePrint("^2said Secret1 and Sec^3ret1");
  // The word alone, or with the word that clears the password, hides nothing.
  vrl::ConsoleWindowAddLine("\"rconpassword\" is undefined");
  vrl::ConsoleWindowAddLine("To disable rcon type \"rconpassword unset\"");
  const std::string masked =
      "known early: *******\n"
      " rconpassword *******\n"
      "?RconPassword *******\n"
      "bind k \"rconpassword ********\n"
      "console: said ******* and *******\n"
      "\"rconpassword\" is undefined\n"
      "To disable rcon type \"rconpassword unset\"\n";
  // Standard output had the early line before the password was known.
  EXPECT_EQ(Slurp(out), "known early: Secret1\n" + masked.substr(masked.find('\n') + 1));
  ASSERT_TRUE(vrl::SaveConsoleLog(dir_.Path()));
  EXPECT_EQ(Slurp(dir_ / "LOG.txt"), masked);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "LOG.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ASSERT_EQ(::unlink((dir_ / "LOG.txt").c_str()), 0);
  vrl::PrepareLastMomentLog(dir_.Path());
  vrl::LastMomentLine("the last line");
  EXPECT_EQ(Slurp(dir_ / "LOG.txt"), masked + "the last line\n");
  ASSERT_EQ(::stat((dir_ / "LOG.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Slurp(out).substr(Slurp(out).size() - 14), "the last line\n");
  vrl::Vars().rconpassword.clear();
}

}  // namespace
