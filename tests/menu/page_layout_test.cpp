// What the local game page and the credits page put on the screen, read
// back from the soft back end: the loaded map's lines below the map panel
// stay visible over the panel's bottom edge, and the credits' double-size
// headings keep clear of the lines under them.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/frame/texture_upload.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_pages.h"
#include "game/menu/menu_state.h"
#include "game/menu/multiplayer_screens.h"
#include "game/world/map_grid.h"
#include "tests/frame/screen_fixture.h"

namespace {

constexpr uint32_t kBlack = 0, kWhite = 0xFFFFFFu;

class PageLayoutTest : public vrltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    vrl::ResetMenuState();
    vrl::Frame().InMenu = 1;
    StartGraph(vrl::VideoBackend::Soft, 640, 480);
  }
  void TearDown() override {
    vrl::ResetMenuState();
    ScreenTest::TearDown();
  }
  static void BeginFrame() {
    auto& g = vrl::Frame().PowerGraph;
    g.Clear(0xFF000000u);
    g.BeginScene();
  }
  // Screen rows holding white pixels and rows holding other lit pixels.
  static void LitRows(std::set<int>& white, std::set<int>& coloured) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(vrl::Frame().PowerGraph.ReadFrame(rgb, w, h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        const uint32_t p = uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
        if (p == kWhite) white.insert(y);
        else if (p != kBlack) coloured.insert(y);
      }
  }
  // One frame of the credits page; the rows of its plain lines and headings.
  static void DrawCredits(std::set<int>& plain, std::set<int>& headings) {
    plain.clear();
    headings.clear();
    BeginFrame();
    vrl::CreditsPage();
    LitRows(plain, headings);
  }
};

// The local game page and the multiplayer page's server settings share the
// map panel: both show the loaded map's lines over its bottom edge.
TEST_F(PageLayoutTest, TheMapPagesShowTheLoadedMapsLinesOverThePanel) {
  const struct {
    const char* page;
    void (*draw)();
  } pages[] = {
      {"local game", [] { vrl::LocalGamePage(); }},
      {"server settings", [] { vrl::ServerSettingsScreen(vrl::MultiplayerButtons{}); }},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.page);
    // An opaque red frame for the panel, white glyphs 6 x 12 for the lines.
    MakeSlot(vrl::IMG_GUI, 24, 24, 18, 18, [](int) { return 0xFFFF0000u; });
    MakeFont(vrl::kFont4, 6, 12);
    vrl::ResetMenuState();
    auto& m = vrl::Menu();
    m.MenuPage = vrl::kPageLocalGame;
    m.MapBrowser.Folder = "maps";
    m.MapBrowser.List = {"arena.mapa"};
    m.MapBrowser.Sel = 0;
    m.PreviewMapIndex = 0;
    auto& info = vrl::MapInfo();
    info.MapPath = "maps/arena.mapa";
    info.MapTitle = "Arena";
    info.MapAuthor = "Mapper";
    BeginFrame();
    page.draw();
    // The panel's bottom edge does reach these rows beside the text.
    for (int y : {220, 235}) {
      const uint32_t beside = Pixel(200, y + 2);
      EXPECT_NE(beside, kBlack) << y;
      EXPECT_NE(beside, kWhite) << y;
    }
    const struct {
      int y;
      const char* line;
    } lines[] = {{220, "title"}, {235, "BY: line"}, {250, "size"}};
    for (const auto& l : lines) {
      // The first glyph's top and bottom rows, and its middle.
      for (int dy : {0, 6, 11}) EXPECT_EQ(Pixel(12, l.y + dy), kWhite) << l.line << " row " << l.y + dy;
    }
  }
}

TEST_F(PageLayoutTest, CreditsHeadingsDoNotShareRowsWithTheLinesUnderThem) {
  for (int glyph_h : {6, 8, 12, 14, 20}) {
    MakeFont(vrl::kFont2, 6, glyph_h);
    MakeFont(vrl::kFont2b, 6, 10);
    auto& m = vrl::Menu();
    m.Credits = {"=Heading", "under the heading", "=Second", "under the second"};
    m.CreditsScroll = 0;
    std::set<int> plain, headings;
    DrawCredits(plain, headings);
    // Both headings whole at double size, both plain lines whole.
    EXPECT_EQ(headings.size(), static_cast<size_t>(2 * 2 * glyph_h)) << glyph_h;
    EXPECT_EQ(plain.size(), 2u * 10u) << glyph_h;
    for (int y : headings) EXPECT_EQ(plain.count(y), 0u) << "heading glyphs " << glyph_h << " share row " << y;
    // Each heading above the line under it.
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(headings.empty());
    EXPECT_LT(*headings.begin(), *plain.begin()) << glyph_h;
  }
}

TEST_F(PageLayoutTest, CreditsStopScrollingOnlyWhenTheLastLineIsOffTheTop) {
  MakeFont(vrl::kFont2, 6, 14);
  MakeFont(vrl::kFont2b, 6, 10);
  auto& m = vrl::Menu();
  m.Credits = {"=Heading", "under the heading", "=Second", "last line"};
  m.CreditsScroll = 0;
  int frames = 0;
  for (int before = -1; before != m.CreditsScroll && frames < 5000; ++frames) {
    before = m.CreditsScroll;
    BeginFrame();
    vrl::CreditsPage();
  }
  ASSERT_LT(frames, 5000) << "the scrolling never stops";
  std::set<int> plain, headings;
  DrawCredits(plain, headings);
  EXPECT_TRUE(plain.empty()) << "a line still shows at row " << *plain.begin();
  EXPECT_TRUE(headings.empty());
  // One line's height of scrolling earlier the last line showed whole at the top.
  m.CreditsScroll -= 2 * 16;
  DrawCredits(plain, headings);
  EXPECT_EQ(plain, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
