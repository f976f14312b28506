#include "common/file_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/no_file_growth.h"
#include "tests/common/test_dir.h"

using namespace vrl;
namespace fs = std::filesystem;

TEST(FilePaths, SafeRelativeNames) {
  for (const char* ok : {"maps\\dm1.mapa", "a/b/c.txt", "x", "./demo.vdm", "name..with..dots"})
    EXPECT_TRUE(IsSafeRelativeName(ok)) << ok;
  for (const char* bad : {"", "/etc/passwd", "\\win", "C:\\x", "..\\vrlconfig.cfg", "maps/../../x", "a\\..\\b"})
    EXPECT_FALSE(IsSafeRelativeName(bad)) << bad;
}

TEST(FilePaths, ResolvesCaseInsensitivelyInsideBase) {
  vrltest::TempDir t;
  fs::create_directories(t / "Maps/Sub");
  WriteWholeFile(t / "Maps/Sub/DM1.MapA", "x");
  auto r = ResolveName(t.Path(), "maps\\sub\\dm1.mapa");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, t / "Maps/Sub/DM1.MapA");
  EXPECT_FALSE(ResolveName(t.Path(), "maps\\missing.mapa").has_value());
  EXPECT_FALSE(ResolveName(t.Path(), "..\\x").has_value());
  EXPECT_FALSE(ResolveName(t.Path(), "/etc/passwd").has_value());
  // A file about to be written: the last component may be missing.
  auto w = ResolveName(t.Path(), "MAPS\\new.cfg", false);
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(*w, t / "Maps/new.cfg");
}

TEST(FilePaths, ListingIsSortedCaseInsensitively) {
  vrltest::TempDir t;
  for (const char* n : {"b.mapa", "A.mapa", "c.MAPA", "skip.txt"}) WriteWholeFile(t / n, "");
  fs::create_directories(t / "dir.mapa");
  auto all = ListDirectorySorted(t.Path(), ".mapa");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], "A.mapa");
  EXPECT_EQ(all[1], "b.mapa");
  EXPECT_EQ(all[2], "c.MAPA");
}

TEST(FilePaths, WriteIsAtomicAndKeepsMode) {
  vrltest::TempDir t;
  ASSERT_TRUE(WriteWholeFile(t / "cfg", "secret", 0600));
  struct stat st;
  ASSERT_EQ(::stat((t / "cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string back;
  ASSERT_TRUE(ReadWholeFile(t / "cfg", back));
  EXPECT_EQ(back, "secret");
  EXPECT_FALSE(ReadWholeFile(t / "cfg", back, 3));  // over the cap: refused
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(WriteWholeFile(t / "nodir/cfg", "x"));
}

// A write that fails leaves errno saying why, for the line that reports
// it, and leaves what stood at the name as it was, with no temporary file
// beside it.
TEST(FilePaths, AFailedWriteSaysWhyAndKeepsWhatWasThere) {
  const std::string long_name(253, 'n');  // no room for the temporary's suffix
  const struct Case {
    const char* what;
    std::string name;
    int error;
  } cases[] = {
      {"a full disk", "cfg", EFBIG},
      {"a folder where the file goes", "cfg", EISDIR},
      {"a folder of the name missing", "nodir/cfg", ENOENT},
      {"links that loop", "cfg", ELOOP},
      {"a name too long for the temporary", long_name, ENAMETOOLONG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrltest::TempDir t;
    const std::string what = c.what;
    if (what == "a folder where the file goes") fs::create_directory(t / c.name);
    else if (what == "links that loop") {
      fs::create_symlink("hop", t / c.name);
      fs::create_symlink(c.name, t / "hop");
    } else if (what != "a folder of the name missing") {
      std::ofstream(t / c.name) << "old";
    }
    const auto before = ListDirectorySorted(t.Path(), {}, false);
    errno = 0;
    bool written = true;
    if (what == "a full disk") {
      vrltest::NoFileGrowth full;
      written = WriteWholeFile(t / c.name, "new bytes");
    } else {
      written = WriteWholeFile(t / c.name, "new bytes");
    }
    const int error = errno;
    EXPECT_FALSE(written);
    EXPECT_EQ(error, c.error) << std::strerror(error);
    EXPECT_EQ(ListDirectorySorted(t.Path(), {}, false), before);
    std::string back;
    if (ReadWholeFile(t / c.name, back)) {
      EXPECT_EQ(back, "old");
    }
    if (what == "a folder where the file goes") {
      EXPECT_TRUE(fs::is_directory(t / c.name));
    }
  }
}

// A write to a link reaches the file at the end of the link chain: the
// links stay links, the target gets the new bytes whole, nothing is left
// beside either.
TEST(FilePaths, WriteGoesThroughLinksToTheTarget) {
  const struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link name, target as stored
    std::string target;                                      // file that must hold the bytes
    bool target_exists;
  } cases[] = {
      {"absolute link", {{"cfg", "@/real/settings.ini"}}, "real/settings.ini", true},
      {"relative link", {{"cfg", "real/settings.ini"}}, "real/settings.ini", true},
      {"relative link upwards", {{"sub/cfg", "../real/settings.ini"}}, "real/settings.ini", true},
      {"chain of links", {{"cfg", "hop"}, {"hop", "real/settings.ini"}}, "real/settings.ini", true},
      {"link to a file not made yet", {{"cfg", "real/new.ini"}}, "real/new.ini", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrltest::TempDir t;
    fs::create_directories(t / "real");
    fs::create_directories(t / "sub");
    if (c.target_exists) {
      ASSERT_TRUE(WriteWholeFile(t / c.target, "old", 0600));
    }
    for (const auto& [name, to] : c.links) fs::create_symlink(to[0] == '@' ? t.Path() + to.substr(1) : to, t / name);
    const std::string first = c.links.front().first;
    ASSERT_TRUE(WriteWholeFile(t / first, "new bytes", 0600));
    for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(t / link.first)) << link.first;
    std::string back;
    ASSERT_TRUE(ReadWholeFile(t / c.target, back));
    EXPECT_EQ(back, "new bytes");
    EXPECT_FALSE(fs::exists(t / c.target + ".tmp~"));
    EXPECT_FALSE(fs::exists(t / first + ".tmp~"));
  }
}

TEST(FilePaths, WriteRefusesALinkLoop) {
  vrltest::TempDir t;
  fs::create_symlink("b", t / "a");
  fs::create_symlink("a", t / "b");
  EXPECT_FALSE(WriteWholeFile(t / "a", "x"));
  EXPECT_TRUE(fs::is_symlink(t / "a"));
  EXPECT_TRUE(fs::is_symlink(t / "b"));
}

// Whatever stands at the temporary file's name beside the target (a link
// planted there, a folder) is neither followed nor touched: the write
// makes its own new file, the link's target keeps its bytes, and the
// written file is a plain file of the mode asked for. A file a killed
// write left there is cleared.
TEST(FilePaths, WriteNeverGoesThroughWhatStandsAtTheTemporaryName) {
  const struct Case {
    const char* what;
    bool existing_file;  // the file written exists before
  } cases[] = {
      {"link to a file elsewhere", true},
      {"link to a file elsewhere, new file", false},
      {"link to nothing", true},
      {"folder", true},
      {"file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrltest::TempDir t;
    fs::create_directories(t / "home");
    ASSERT_TRUE(WriteWholeFile(t / "victim", "precious", 0644));
    if (c.existing_file) {
      ASSERT_TRUE(WriteWholeFile(t / "home/cfg", "old", 0644));
    }
    const std::string planted = WholeFileTempName(t / "home/cfg");
    const std::string what = c.what;
    if (what.rfind("link to a file", 0) == 0) fs::create_symlink(t / "victim", planted);
    else if (what == "link to nothing") fs::create_symlink(t / "nothing", planted);
    else if (what == "folder") fs::create_directory(planted);
    else {
      ASSERT_TRUE(WriteWholeFile(planted, "half", 0600));
    }
    ASSERT_TRUE(WriteWholeFile(t / "home/cfg", "new bytes", 0600));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(t / "victim", back));
    EXPECT_EQ(back, "precious");
    EXPECT_FALSE(fs::exists(t / "nothing"));
    const fs::file_status st = fs::symlink_status(t / "home/cfg");
    EXPECT_EQ(st.type(), fs::file_type::regular);
    EXPECT_EQ(st.permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(ReadWholeFile(t / "home/cfg", back));
    EXPECT_EQ(back, "new bytes");
    // Only the file and what was planted are there (not the killed
    // write's file).
    if (what == "file") EXPECT_EQ(ListDirectorySorted(t / "home", {}, false), std::vector<std::string>{"cfg"});
    else EXPECT_EQ(ListDirectorySorted(t / "home", {}, false), (std::vector<std::string>{"cfg", "cfg.tmp~"}));
  }
}
