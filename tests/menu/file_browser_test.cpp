// The listing rules of the map and demo browsers: what a folder lists and
// in which order, that a root never offers a way up, that a browser never
// leaves its roots, and where the selection lands after "..".
#include "game/menu/file_browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/frame/frame_state.h"
#include "game/world/map/map_search.h"
#include "tests/common/test_dir.h"

namespace {

using vrl::FileBrowser;
using Entries = std::vector<std::string>;

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(BrowserListing, FoldersFirstThenGameFilesEachSortedOtherFilesNever) {
  vrltest::TempDir dir;
  Touch(dir / "b.vdm");
  Touch(dir / "A.mapa");
  Touch(dir / "notes.txt");
  Touch(dir / "C.VDM");
  Touch(dir / "mapa");  // no extension, not a folder: not listed
  std::filesystem::create_directory(dir / "z");
  std::filesystem::create_directory(dir / "B");
  EXPECT_EQ(vrl::ListBrowserFolder(dir.Path()), (Entries{"..", "B", "z", "A.mapa", "b.vdm", "C.VDM"}));
}

TEST(BrowserListing, EntryKinds) {
  const struct {
    const char* entry;
    bool folder;
  } cases[] = {{"..", true}, {"maps", true}, {"dm1.mapa", false}, {"x.vdm", false}, {".hidden", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(vrl::IsBrowserFolderEntry(c.entry), c.folder) << c.entry;
    EXPECT_EQ(vrl::IsBrowserGameFile(c.entry), !c.folder) << c.entry;
  }
  EXPECT_TRUE(vrl::HasExtension("A.VDM", ".vdm"));
  EXPECT_FALSE(vrl::HasExtension(".vdm", ".vdm"));
  EXPECT_FALSE(vrl::HasExtension("a.mapa", ".vdm"));
}

class BrowserFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir / "demos";
    std::filesystem::create_directories(root + "/sub/deeper");
    // A folder that sorts before "..": it must stay listed at the root.
    std::filesystem::create_directory(root + "/!old");
    Touch(root + "/one.vdm");
    Touch(root + "/sub/two.vdm");
    std::filesystem::create_directory(dir / "outside");
    rules.roots = {root};
  }
  vrltest::TempDir dir;
  std::string root;
  vrl::BrowserRules rules;
  FileBrowser b;
};

TEST_F(BrowserFolders, RootListingDropsDotDotByNameAndKeepsAFolderThatSortsFirst) {
  ASSERT_TRUE(vrl::BrowserChangeFolder(b, root, rules));
  EXPECT_EQ(b.List, (Entries{"!old", "sub", "one.vdm"}));
  EXPECT_EQ(b.Folder, root);
  ASSERT_TRUE(vrl::BrowserChangeFolder(b, root + "/sub", rules));
  EXPECT_EQ(b.List, (Entries{"..", "deeper", "two.vdm"}));
}

TEST_F(BrowserFolders, ClimbingStaysInsideTheRoot) {
  ASSERT_TRUE(vrl::BrowserChangeFolder(b, root + "/sub/deeper", rules));
  ASSERT_TRUE(vrl::BrowserChangeFolder(b, b.Folder + "/..", rules));
  EXPECT_EQ(b.Folder, root + "/sub");
  EXPECT_EQ(b.List[static_cast<size_t>(b.Sel)], "deeper");  // the folder just left
  ASSERT_TRUE(vrl::BrowserChangeFolder(b, b.Folder + "/..", rules));
  EXPECT_EQ(b.Folder, root);
  EXPECT_EQ(b.List[static_cast<size_t>(b.Sel)], "sub");
  // Past the root, by "..", by a longer path or by a path elsewhere: refused,
  // and the browser stays as it was.
  const Entries before = b.List;
  for (const std::string& path : {root + "/..", root + "/sub/../..", dir / "outside", std::string("/"),
                                  root + "/missing", std::string("demos"), dir.Path()}) {
    EXPECT_FALSE(vrl::BrowserChangeFolder(b, path, rules)) << path;
    EXPECT_EQ(b.Folder, root) << path;
    EXPECT_EQ(b.List, before) << path;
  }
  // A sibling whose name starts like the root is not inside it.
  std::filesystem::create_directory(root + "x");
  EXPECT_FALSE(vrl::BrowserChangeFolder(b, root + "x", rules));
}

TEST_F(BrowserFolders, LeavingASubFolderScrollsToItsEntry) {
  // Twelve folders: leaving the eleventh selects it, the first visible row
  // is the selection minus 7 (map browser) ...
  for (char c = 'a'; c <= 'l'; ++c) std::filesystem::create_directory(root + "/" + std::string(1, c));
  ASSERT_TRUE(vrl::BrowserChangeFolder(b, root + "/k", rules));
  ASSERT_TRUE(vrl::BrowserChangeFolder(b, b.Folder + "/..", rules));
  // Root list: !old a b c d e f g h i j k l sub one.vdm
  EXPECT_EQ(b.Sel, 11);
  EXPECT_EQ(b.Top, 4);
  // ... and 0 while the selection is above row 9.
  ASSERT_TRUE(vrl::BrowserChangeFolder(b, root + "/c", rules));
  ASSERT_TRUE(vrl::BrowserChangeFolder(b, b.Folder + "/..", rules));
  EXPECT_EQ(b.Sel, 3);
  EXPECT_EQ(b.Top, 0);
}

TEST(BrowserRoots, EachBrowserHasItsOwnRoots) {
  vrl::MapSearch().BaseDir = "/base";
  vrl::MapSearch().GameDir.clear();
  EXPECT_EQ(vrl::MapBrowserRoots(), (Entries{"/base/maps"}));
  EXPECT_EQ(vrl::DemoBrowserRoots(), (Entries{"/base/demos"}));
  vrl::MapSearch().GameDir = "/prog/mod";
  EXPECT_EQ(vrl::DemoBrowserRoots(), (Entries{"/base/demos", "/prog/mod/demos"}));
  vrl::MapSearch().GameDir.clear();
}

}  // namespace
