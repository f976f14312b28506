// Rebuilding the base data keeps what the player chose: the settings file,
// the map rotation and the music play list are written only when missing,
// while the files the player does not edit are brought back to their
// built bytes. Runs the real builder over a copy of the built tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/test_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(BaseDataRebuild, KeepsThePlayersFilesAndRepairsTheRest) {
  vrltest::TempDir dir;
  const std::string built = std::string(VRL_BINARY_DIR) + "/basevrl";
  const std::string base = dir / "basevrl";
  fs::copy(built, base, fs::copy_options::recursive);
  const struct Case {
    const char* rel;
    enum { kEdited, kLinked, kRemoved } change;
    bool kept;  // the player's version survives the rebuild
  } cases[] = {
      {"vrlsetup.ini", Case::kEdited, true},
      {"maplist.txt", Case::kLinked, true},
      // A player's file that is gone is written afresh.
      {"music/mp3list.dat", Case::kRemoved, false},
      // Not the player's: back to the built bytes.
      {"system/contab.dat", Case::kEdited, false},
  };
  const std::string edited = "player's own\r\n";
  std::ofstream(dir / "linked.txt") << edited;
  for (const Case& c : cases) {
    const std::string path = base + "/" + c.rel;
    fs::remove(path);
    if (c.change == Case::kEdited) std::ofstream(path) << edited;
    if (c.change == Case::kLinked) fs::create_symlink(dir / "linked.txt", path);
  }
  const std::string cmd = "'" + std::string(VRL_BINARY_DIR) + "/tools/mkbase/mkbase' '" + base + "' > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rel);
    const std::string path = base + "/" + c.rel;
    EXPECT_EQ(fs::is_symlink(path), c.change == Case::kLinked);
    EXPECT_EQ(Slurp(path), c.kept ? edited : Slurp(built + "/" + c.rel));
  }
  EXPECT_EQ(Slurp(dir / "linked.txt"), edited);
}

}  // namespace
