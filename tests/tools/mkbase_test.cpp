// The base data builder writes the same tree on every run: a fresh build
// into a temporary folder equals the one the build made.
#include "tools/mkbase/mkbase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_paths.h"
#include "tests/assets/asset_fixtures.h"
#include "tests/common/test_dir.h"

namespace {

std::string BaseDir() { return std::string(VRL_BINARY_DIR) + "/basevrl"; }

TEST(BaseDataBuild, IsDeterministic) {
  vrltest::TempDir dir;
  ASSERT_TRUE(mkbase::WriteBase(dir.Path()));
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path())) {
    if (!e.is_regular_file()) continue;
    const std::string rel = std::filesystem::relative(e.path(), dir.Path()).string();
    EXPECT_EQ(vrltest::ReadBytes(e.path().string()), vrltest::ReadBytes(BaseDir() + "/" + rel)) << rel;
    ++files;
  }
  EXPECT_GT(files, 100u);
}

// The game's help page has the section the setup page sends players to,
// and that section names every word of the console's command list.
TEST(BaseDataBuild, HelpPageListsEveryConsoleWord) {
  std::string page;
  ASSERT_TRUE(vrl::ReadWholeFile(BaseDir() + "/help/vrl_help.htm", page));
  const size_t section = page.find(">Console Commands</h2>");
  ASSERT_NE(section, std::string::npos);
  std::string list;
  ASSERT_TRUE(vrl::ReadWholeFile(BaseDir() + "/system/contab.dat", list));
  size_t words = 0;
  for (size_t at = 0; at < list.size();) {
    const size_t end = list.find("\r\n", at);
    const std::string word = list.substr(at, end - at);
    at = end == std::string::npos ? list.size() : end + 2;
    if (word.empty()) continue;
    ++words;
    EXPECT_NE(page.find("<code>" + word + "</code>", section), std::string::npos) << word;
  }
  EXPECT_GT(words, 200u);
}

}  // namespace
