// Lines typed on standard input, read without blocking.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "game/platform/system_info.h"

namespace {

using vrl::StdinLines;

class Pipe : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    if (fds_[0] >= 0) close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void Write(const std::string& s) { ASSERT_EQ(write(fds_[1], s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  void CloseWriter() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(Pipe, WholeLinesOnlyAndNeverWaits) {
  StdinLines in(fds_[0]);
  std::string line;
  EXPECT_FALSE(in.Poll(line));  // nothing there: returns at once
  Write("map dm1\r\nqu");
  ASSERT_TRUE(in.Poll(line));
  EXPECT_EQ(line, "map dm1");
  EXPECT_FALSE(in.Poll(line));  // "qu" is not a whole line yet
  Write("it\n\n");
  ASSERT_TRUE(in.Poll(line));
  EXPECT_EQ(line, "quit");
  ASSERT_TRUE(in.Poll(line));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(in.Poll(line));
}

TEST_F(Pipe, EndOfInputIsIgnoredAfterTheLastLine) {
  StdinLines in(fds_[0]);
  Write("echo a\necho b");
  CloseWriter();
  std::string line;
  ASSERT_TRUE(in.Poll(line));
  EXPECT_EQ(line, "echo a");
  ASSERT_TRUE(in.Poll(line));
  EXPECT_EQ(line, "echo b");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(in.Poll(line));
}

TEST_F(Pipe, OverlongLinesAreCutAndTheirRestDropped) {
  StdinLines in(fds_[0]);
  Write(std::string(StdinLines::kMaxLine, 'x') + std::string(3000, 'y') + "\nok\n");
  std::string line;
  ASSERT_TRUE(in.Poll(line));
  EXPECT_EQ(line, std::string(StdinLines::kMaxLine, 'x'));
  ASSERT_TRUE(in.Poll(line));
  EXPECT_EQ(line, "ok");
  EXPECT_FALSE(in.Poll(line));
}

// The cut does not depend on how the reads happen to split a long line:
// the whole line at once, or most of it before its end arrives.
TEST_F(Pipe, OverlongLinesAreCutAloneOrSplitAcrossReads) {
  const size_t max = StdinLines::kMaxLine;
  const std::string cut(max, 'x');
  struct Case {
    std::string first, second, want;
  };
  const Case cases[] = {
      {std::string(max - 96, 'x'), std::string(1000, 'x') + "\nok\n", cut},
      {std::string(max - 1, 'x'), "x\r\nok\n", cut},
      {"", std::string(max, 'x') + "\r\nok\n", cut},
      {std::string(max - 2, 'x'), "x\r\nok\n", std::string(max - 1, 'x')},
  };
  for (const Case& c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    StdinLines in(fds[0]);
    std::string line;
    ASSERT_EQ(write(fds[1], c.first.data(), c.first.size()), static_cast<ssize_t>(c.first.size()));
    EXPECT_FALSE(in.Poll(line));
    ASSERT_EQ(write(fds[1], c.second.data(), c.second.size()), static_cast<ssize_t>(c.second.size()));
    ASSERT_TRUE(in.Poll(line));
    EXPECT_EQ(line.size(), c.want.size());
    EXPECT_EQ(line, c.want);
    ASSERT_TRUE(in.Poll(line));
    EXPECT_EQ(line, "ok");
    EXPECT_FALSE(in.Poll(line));
    close(fds[0]);
    close(fds[1]);
  }
}

// The main loop waits on the input between ticks: a line ends the wait at
// once; without one the wait lasts its time; once the input ended there is
// nothing more to wait on.
TEST_F(Pipe, WaitingForInput) {
  StdinLines in(fds_[0]);
  EXPECT_EQ(in.InputFd(), fds_[0]);
  auto waited = [](double seconds, int fd) {
    const auto t0 = std::chrono::steady_clock::now();
    vrl::WaitForInput(seconds, fd, false);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  EXPECT_GE(waited(0.05, fds_[0]), 0.04);
  Write("say hi\n");
  EXPECT_LT(waited(30, fds_[0]), 10);
  std::string line;
  ASSERT_TRUE(in.Poll(line));
  EXPECT_EQ(in.InputFd(), fds_[0]);
  CloseWriter();
  EXPECT_FALSE(in.Poll(line));
  EXPECT_EQ(in.InputFd(), -1);
  EXPECT_GE(waited(0.05, in.InputFd()), 0.04);
  EXPECT_LT(waited(0, fds_[0]), 10);
  EXPECT_LT(waited(-1, -1), 10);
}

}  // namespace
