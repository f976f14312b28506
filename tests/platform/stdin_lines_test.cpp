// Lines typed on standard input, read without blocking.
#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
