// The base data builder writes the same tree on every run: a fresh build
// into a temporary folder equals the one the build made.
#include "tools/mkbase/mkbase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
