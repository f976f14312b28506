// What the local game page, the credits page and the multiplayer page put
// on the screen, read back from the soft back end: the loaded map's lines
// below the map panel stay visible over the panel's bottom edge, the
// credits' double-size headings keep clear of the lines under them, the
// highlighted connection row's text is readable on its bar, and the server
// lists reached from the create row show the addresses and how to go on.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/frame/texture_upload.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_pages.h"
#include "game/menu/menu_palette.h"
#include "game/menu/menu_state.h"
#include "game/menu/multiplayer_screens.h"
#include "game/net/net_state.h"
#include "game/platform/power_timer.h"
#include "game/world/map/map_grid.h"
#include "tests/common/contrast.h"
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

// The highlighted connection row's grey text on its bar: the menu's colour
// 202 is dark enough for grey 0xC0C0C0 (and white) text, as the pixels
// drawn show, and its pictures' tint 218 is brighter than tint 202.
TEST_F(PageLayoutTest, TheHighlightedConnectionRowsGreyTextIsReadableOnItsBar) {
  constexpr uint32_t kGrey = 0xC0C0C0u;
  const uint32_t colour202 = vrl::kMenuColour202;
  const uint32_t rgb202 = (colour202 & 0xFF) << 16 | (colour202 & 0xFF00) | (colour202 >> 16 & 0xFF);
  EXPECT_GE(vrltest::Contrast(rgb202, kGrey), 4.5);
  EXPECT_GT(vrltest::Luminance(vrl::kMenuTint218 & 0xFFFFFFu), vrltest::Luminance(vrl::kMenuTint202 & 0xFFFFFFu));
  MakeFont(vrl::kFont2b, 6, 12);
  auto& f = vrl::Frame();
  f.Glow2Value = f.Glow2Mirror = 255;
  const struct {
    uint8_t row;
    uint32_t text;
  } rows[] = {{vrl::kChoiceLobby, kWhite}, {vrl::kChoiceCreate, kGrey}, {vrl::kChoiceLan, kGrey}};
  for (const auto& r : rows) {
    SCOPED_TRACE(int(r.row));
    vrl::Menu().ConnectChoice = r.row;
    BeginFrame();
    vrl::ChoiceScreen(vrl::MultiplayerButtons{});
    // The bar beside the centred text, and the text's middle.
    const int y = 152 + 20 * r.row + 6;
    const uint32_t bar = Pixel(140, y), text = Pixel(320, y);
    EXPECT_EQ(bar, rgb202);
    EXPECT_EQ(text, r.text);
    EXPECT_GE(vrltest::Contrast(bar, text), 4.5);
  }
}

// A list screen reached from "Create game (TCP\IP or LAN)": this computer's
// two addresses right-aligned at the top, and the grey lines that say how
// to go on, the one about FIGHT only with servers listed. Other connection
// rows show none of these.
TEST_F(PageLayoutTest, ListScreensFromTheCreateRowShowTheAddressesAndHowToGoOn) {
  constexpr uint32_t kGrey = 0xC0C0C0u;
  MakeFont(vrl::kFont2b, 6, 12);
  vrl::Net().LocalAddressText = "10.1.2.3";       // 48 pixels wide
  vrl::Net().HostAddressText = "192.168.70.200";  // 84 pixels wide
  struct Line {
    int x1, x2, y;  // the first and last columns, the top row
    uint32_t colour;
  };
  const Line refresh{116, 523, 350, kGrey}, create{212, 427, 365, kGrey}, fight{248, 391, 380, kGrey},
      local{592, 639, 0, kWhite}, host{556, 639, 20, kWhite};
  const struct {
    uint8_t screen, choice;
    bool rows;
    bool shown, fight_shown;
  } cases[] = {
      {vrl::kScreenLanList, vrl::kChoiceCreate, false, true, false},
      {vrl::kScreenLanList, vrl::kChoiceCreate, true, true, true},
      {vrl::kScreenLobbyList, vrl::kChoiceCreate, true, true, true},
      {vrl::kScreenLanList, vrl::kChoiceLan, true, false, false},
      {vrl::kScreenLobbyList, vrl::kChoiceLobby, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.screen) << " " << int(c.choice) << " " << c.rows);
    auto& net = vrl::Net();
    net.MultiplayerScreen = c.screen;
    net.ServerList.clear();
    if (c.rows) net.ServerList.push_back({"host", "dm1", "0", "1", "8", "10.0.0.9", "", "12"});
    net.ScanDeadline = vrl::GetTickCount();
    vrl::Menu().ConnectChoice = c.choice;
    BeginFrame();
    vrl::ServerListScreen(vrl::MultiplayerButtons{});
    const struct {
      const char* name;
      const Line& line;
      bool shown;
    } lines[] = {{"refresh", refresh, c.shown},
                 {"create", create, c.shown},
                 {"fight", fight, c.fight_shown},
                 {"local address", local, c.shown},
                 {"host address", host, c.shown}};
    for (const auto& l : lines) {
      const int mid = l.line.y + 6;
      // The glyphs fill the line's span exactly: both ends, nothing beside.
      EXPECT_EQ(Pixel(l.line.x1, mid) == l.line.colour, l.shown) << l.name;
      EXPECT_EQ(Pixel(l.line.x2, mid) == l.line.colour, l.shown) << l.name;
      EXPECT_NE(Pixel(l.line.x1 - 1, mid), l.line.colour) << l.name;
      if (l.line.x2 < 639) {
        EXPECT_NE(Pixel(l.line.x2 + 1, mid), l.line.colour) << l.name;
      }
    }
  }
  vrl::Net().ServerList.clear();
}

}  // namespace
