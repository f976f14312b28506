// The console words of the menus: "brim" takes the map browser back to the
// maps folder from wherever it is, and "mo" moves to the page it names or
// ends its line by an error, the page unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "game/console/console_exec.h"
#include "game/frame/frame_state.h"
#include "game/menu/file_browser.h"
#include "game/menu/menu_commands.h"
#include "game/menu/menu_state.h"
#include "game/world/map/map_search.h"
#include "tests/common/test_dir.h"

namespace {

TEST(MenuWords, BrimShowsTheMapsFolder) {
  vrltest::TempDir dir;
  std::filesystem::create_directories(dir / "maps/deep");
  std::filesystem::create_directories(dir / "other");
  vrl::MapSearch().BaseDir = dir.Path();
  vrl::MapSearch().GameDir.clear();
  vrl::RegisterMenuCommands();
  auto& browser = vrl::Menu().MapBrowser;
  for (const std::string& start : {dir / "maps/deep", std::string()}) {
    browser = vrl::FileBrowser{};
    if (!start.empty()) vrl::MapBrowserChangeFolder(start);
    ASSERT_EQ(browser.Folder, start);
    vrl::ConsoleExecuteLine("brim");
    EXPECT_EQ(std::filesystem::path(browser.Folder), std::filesystem::path(dir / "maps")) << start;
    EXPECT_EQ(browser.List.front(), "deep") << start;
  }
}

TEST(MenuWords, MoMovesToItsPageOrEndsTheLine) {
  vrl::RegisterMenuCommands();
  auto& m = vrl::Menu();
  const struct {
    const char* line;
    bool ends;
    int page;
  } cases[] = {{"mo 12", false, 12}, {"mo $1f", false, 31}, {"mo 256", true, 31}, {"mo x", true, 31}, {"mo", true, 31}};
  for (const auto& c : cases) {
    m.MenuItem = 4;
    bool ended = false;
    try {
      vrl::ConsoleExecuteLine(c.line);
    } catch (const std::runtime_error&) {
      ended = true;
    }
    EXPECT_EQ(ended, c.ends) << c.line;
    EXPECT_EQ(m.MenuPage, c.page) << c.line;
    EXPECT_EQ(m.MenuItem, 0) << c.line;
  }
}

}  // namespace
