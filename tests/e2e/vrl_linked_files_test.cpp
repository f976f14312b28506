// Settings kept elsewhere and linked into the base directory stay linked:
// the game's writes at quit and on "writeconfig" update the file the link
// points to and leave the link in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using vrltest::ProgramRun;

TEST(VrlLinkedFiles, ConfigWritesGoThroughTheLink) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  fs::create_directories(dir / "elsewhere");
  std::ofstream(dir / "elsewhere/main.cfg") << "name Before\r\n";
  std::ofstream(dir / "elsewhere/other.cfg") << "// old\r\n";
  // One link relative to the base directory, one absolute.
  fs::create_symlink("../elsewhere/main.cfg", home + "/vrlconfig.cfg");
  fs::create_symlink(dir / "elsewhere/other.cfg", home + "/other.cfg");
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"}, {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}},
                                       "name Linked\nwriteconfig other\nquit\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.Has("console: other.cfg saved (overwrited).")) << r.out;
  for (const char* link : {"vrlconfig.cfg", "other.cfg"}) {
    SCOPED_TRACE(link);
    EXPECT_TRUE(fs::is_symlink(home + "/" + link));
    EXPECT_FALSE(fs::exists(home + "/" + link + ".tmp~"));
  }
  for (const char* target : {"elsewhere/main.cfg", "elsewhere/other.cfg"}) {
    SCOPED_TRACE(target);
    const std::string text = vrltest::ReadFile(dir / target);
    EXPECT_NE(text.find("name Linked\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("bind "), std::string::npos) << text;
  }
  EXPECT_EQ(fs::status(dir / "elsewhere/main.cfg").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace

namespace {

// A link planted beside a file the game writes at quit, at the name of that
// write's temporary file (or at one of the names a write takes when that
// one is taken), is not followed: the file it points to keeps its bytes,
// the link stays as it was, and the file written is a plain file. The
// temporaries that killed writes of the file left there are cleared.
TEST(VrlLinkedFiles, APlantedLinkAtATemporaryNameIsNotFollowedAndStaleOnesGo) {
  for (const char* file : {"vrlconfig.cfg", "LOG.txt", "vrlsetup.ini"}) {
    SCOPED_TRACE(file);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    // A remembered address, so that the settings file is written at quit.
    std::ofstream(home + "/vrlsetup.ini", std::ios::app) << "\r\n[DirectConnectHistory]\r\nIP0=127.0.0.9\r\n";
    std::ofstream(dir / "victim") << "precious";
    const std::string planted = home + "/" + file + ".tmp~";
    fs::create_symlink(dir / "victim", planted);
    fs::create_symlink(dir / "victim", planted + "aaaaaaaaaaaaaaaa");
    const std::vector<std::string> stale = {planted + "0123456789abcdef", planted + "fedcba9876543210"};
    for (const std::string& s : stale) {
      std::ofstream(s) << std::string(1 << 20, 'x');
      fs::permissions(s, fs::perms::owner_read | fs::perms::owner_write);
    }
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"}, {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}},
                                         "name Planted\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(vrltest::ReadFile(dir / "victim"), "precious");
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_TRUE(fs::is_symlink(planted + "aaaaaaaaaaaaaaaa"));
    for (const std::string& s : stale) EXPECT_FALSE(fs::exists(fs::symlink_status(s))) << s;
    EXPECT_EQ(fs::symlink_status(home + "/" + file).type(), fs::file_type::regular);
    const std::string config = vrltest::ReadFile(home + "/vrlconfig.cfg");
    EXPECT_NE(config.find("name Planted\r\n"), std::string::npos) << config;
    EXPECT_NE(vrltest::ReadFile(home + "/LOG.txt").find("-- Direct3D8 closed --"), std::string::npos);
    EXPECT_NE(vrltest::ReadFile(home + "/vrlsetup.ini").find("IP0=127.0.0.9"), std::string::npos);
  }
}

}  // namespace
