// The temporaries that killed saves leave: the stale ones of ours go, and
// a save still being written, a link, a folder, a pipe, a second link to
// another file and names that are not a temporary's stay, nothing
// followed.
#include "common/stale_temporaries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_paths.h"
#include "tests/common/test_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(StaleTemporaries, TheNamesOfAFilesTemporaries) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {"LOG.txt.tmp~", true},
      {"LOG.txt.tmp~0123456789abcdef", true},
      {"LOG.txt", false},
      {"LOG.txt.tmp", false},
      {"LOG.txt.tmp~0123456789ABCDEF", false},   // upper case: never made
      {"LOG.txt.tmp~0123456789abcde", false},    // 15 digits
      {"LOG.txt.tmp~0123456789abcdef0", false},  // 17 digits
      {"LOG.txt.tmp~0123456789abcdeg", false},
      {"log.txt.tmp~", false},
      {"xLOG.txt.tmp~", false},
      {"LOG.txt.tmp~.tmp~", false},
  };
  for (const auto& c : cases) EXPECT_EQ(vrl::IsTemporaryNameOf(c.name, "LOG.txt"), c.temporary) << c.name;
  EXPECT_FALSE(vrl::IsTemporaryNameOf(".tmp~", ""));
}

// One of each thing that can stand at a temporary's name; only the stale
// files of ours go.
TEST(StaleTemporaries, OnlyStaleFilesOfOursGoAndNothingIsFollowed) {
  vrltest::TempDir t;
  fs::create_directories(t / "home");
  ASSERT_TRUE(vrl::WriteWholeFile(t / "victim", "precious", 0600));
  ASSERT_TRUE(vrl::WriteWholeFile(t / "home/LOG.txt", "log", 0600));
  const std::string tmp = t / "home/LOG.txt.tmp~";
  const std::vector<std::string> stale = {tmp, tmp + "0123456789abcdef"};
  for (const std::string& s : stale) ASSERT_TRUE(vrl::WriteWholeFile(s, "half a log", 0600));
  // A save still being written: its lock is held.
  const std::string running = tmp + "89abcdef01234567";
  ASSERT_TRUE(vrl::WriteWholeFile(running, "being written", 0600));
  const int held = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  fs::create_symlink(t / "victim", tmp + "aaaaaaaaaaaaaaaa");
  fs::create_symlink(t / "nothing", tmp + "bbbbbbbbbbbbbbbb");
  fs::create_directory(tmp + "cccccccccccccccc");
  ASSERT_EQ(::mkfifo((tmp + "dddddddddddddddd").c_str(), 0600), 0);
  fs::create_hard_link(t / "victim", tmp + "eeeeeeeeeeeeeeee");
  ASSERT_TRUE(vrl::WriteWholeFile(tmp + "XYZ", "not a temporary's name", 0600));
  ASSERT_TRUE(vrl::WriteWholeFile(t / "home/other.txt.tmp~", "another file's", 0600));

  EXPECT_EQ(vrl::ClearStaleTemporaries(t / "home/LOG.txt"), 2);
  for (const std::string& s : stale) EXPECT_FALSE(fs::exists(fs::symlink_status(s))) << s;
  EXPECT_EQ(vrl::ListDirectorySorted(t / "home", {}, false),
            (std::vector<std::string>{"LOG.txt", "LOG.txt.tmp~89abcdef01234567", "LOG.txt.tmp~aaaaaaaaaaaaaaaa",
                                      "LOG.txt.tmp~bbbbbbbbbbbbbbbb", "LOG.txt.tmp~cccccccccccccccc",
                                      "LOG.txt.tmp~dddddddddddddddd", "LOG.txt.tmp~eeeeeeeeeeeeeeee", "LOG.txt.tmp~XYZ",
                                      "other.txt.tmp~"}));
  EXPECT_TRUE(fs::is_symlink(tmp + "aaaaaaaaaaaaaaaa"));
  EXPECT_FALSE(fs::exists(t / "nothing"));
  std::string back;
  ASSERT_TRUE(vrl::ReadWholeFile(t / "victim", back));
  EXPECT_EQ(back, "precious");
  EXPECT_EQ(fs::hard_link_count(t / "victim"), 2u);

  // Once the write that held it is gone, it is stale too.
  ::close(held);
  EXPECT_EQ(vrl::ClearStaleTemporaries(t / "home/LOG.txt"), 1);
  EXPECT_FALSE(fs::exists(running));
  EXPECT_EQ(vrl::ClearStaleTemporaries(t / "nodir/LOG.txt"), 0);
}

// A save's temporary is locked from its making until its rename: a sweep
// meanwhile leaves it, and a save clears what killed saves left.
TEST(StaleTemporaries, ASaveHoldsItsTemporaryAndClearsTheStaleOnes) {
  vrltest::TempDir t;
  const std::string dest = t / "LOG.txt";
  char tmp[4096];
  const int fd = vrl::CreateTempBeside(dest.c_str(), tmp, sizeof tmp);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(std::string(tmp), dest + ".tmp~");
  ASSERT_TRUE(vrl::WriteAllTo(fd, "new", 3));
  const int other = ::open(tmp, O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  ::close(other);
  EXPECT_EQ(vrl::ClearStaleTemporaries(dest), 0);
  ASSERT_TRUE(vrl::CommitTemp(fd, tmp, dest.c_str(), 0600));
  EXPECT_EQ(vrl::ListDirectorySorted(t.Path(), {}, false), std::vector<std::string>{"LOG.txt"});

  // Two saves killed part way; the next one clears both.
  for (const char* own : {"", "fedcba9876543210"})
    ASSERT_TRUE(vrl::WriteWholeFile(dest + ".tmp~" + own, std::string(1 << 20, 'x'), 0600));
  ASSERT_TRUE(vrl::WriteWholeFile(dest, "newer", 0600));
  EXPECT_EQ(vrl::ListDirectorySorted(t.Path(), {}, false), std::vector<std::string>{"LOG.txt"});

  // A save told its folder was swept leaves them.
  ASSERT_TRUE(vrl::WriteWholeFile(dest + ".tmp~", "half", 0600));
  ASSERT_TRUE(vrl::WriteWholeFile(dest, "newest", 0600, vrl::StaleSweep::kLeave));
  EXPECT_EQ(vrl::ListDirectorySorted(t.Path(), {}, false), (std::vector<std::string>{"LOG.txt", "LOG.txt.tmp~"}));
  std::string back;
  ASSERT_TRUE(vrl::ReadWholeFile(dest, back));
  EXPECT_EQ(back, "newest");
}

// One listing for the temporaries of every file a test names: those of
// the files it accepts go, with the same care as for one file.
TEST(StaleTemporaries, AFolderSweepClearsTheAcceptedFilesTemporaries) {
  vrltest::TempDir t;
  for (const char* name : {"0001.jpg.tmp~", "0002.jpg.tmp~0123456789abcdef", "LOG.txt.tmp~", "0003.jpg.tmp~XYZ",
                           "0004.jpg.tmp~.tmp~", "0005.jpg"})
    ASSERT_TRUE(vrl::WriteWholeFile(t / name, "x", 0600));
  fs::create_symlink(t / "0005.jpg", t / "0006.jpg.tmp~");
  const auto is_jpg = [](std::string_view file) { return file.size() > 4 && file.substr(file.size() - 4) == ".jpg"; };
  EXPECT_EQ(vrl::ClearStaleTemporariesIn(t.Path(), is_jpg), 2);
  // "0004.jpg.tmp~.tmp~" is a temporary of "0004.jpg.tmp~", not a jpg.
  EXPECT_EQ(vrl::ListDirectorySorted(t.Path(), {}, false),
            (std::vector<std::string>{"0003.jpg.tmp~XYZ", "0004.jpg.tmp~.tmp~", "0005.jpg", "0006.jpg.tmp~",
                                      "LOG.txt.tmp~"}));
  EXPECT_EQ(vrl::ClearStaleTemporariesIn(t / "missing", is_jpg), 0);
}

}  // namespace
