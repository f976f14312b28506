// Whole frames of the generated one-screen maps drawn with the generated
// graphics on the software surface: every wall cell shows its brick and
// every item cell its item, where the world has them.
#include <memory>
#include <string>

#include "common/file_paths.h"
#include "game/assets/vtdb.h"
#include "game/world/map/map_loading.h"
#include "tests/frame/screen_fixture.h"

using namespace vrl;

namespace {

// Every map in the built base directory that fits on one screen is loaded, drawn once on the soft
// surface and checked cell by cell. SetUp opens both graphics archives and loads the pictures,
// which then serve twice: DrawWorld draws from them, and the test reads the expected texels out of
// them. One pixel at the centre of each cell stands for the whole cell. Walls must match exactly,
// items only nearly, because they are blended.
const std::string kBase = std::string(VRL_BINARY_DIR) + "/basevrl";

class Screenshot : public vrltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartGraph(VideoBackend::Soft, 640, 480);
    for (int n = 0; n < 2; ++n) {
      archive[n] = std::make_unique<TVTDb>();
      archive[n]->FileName = kBase + (n == 0 ? "/system/graph.d" : "/system/graph2.d");
      archive[n]->OpenMode = TOpenModes::opReadOnly;
      ASSERT_EQ(archive[n]->Open(), 0) << archive[n]->FileName;
    }
    GrafixSources src;
    src.archive1 = archive[0].get();
    src.archive2 = archive[1].get();
    src.base_dir = kBase;
    LoadGrafix(Textures(), src);
    // OverBlack assumes black behind the items, so no background may be drawn.
    Vars().drawbackground = 0;
    Vars().r_alphaitemsrespawn = 0;
  }
  // The surface's pixel expected for a texel drawn alpha-blended over black.
  static uint32_t OverBlack(uint32_t argb) {
    // Each channel is scaled by alpha and rounded down: 200 at alpha 128 gives 100. Near then
    // allows a difference of 3 per channel for other ways of rounding.
    const uint32_t a = argb >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) out |= (((argb >> shift) & 0xFF) * a / 255) << shift;
    return out;
  }
  static bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d > 3 || d < -3) return false;
    }
    return true;
  }
  // GrafixSources gets only raw pointers, so the fixture owns the archives and keeps them alive
  // through the test.
  std::unique_ptr<TVTDb> archive[2];
};

TEST_F(Screenshot, OneScreenMapsShowTheirBricksAndItems) {
  int maps = 0, walls = 0, items = 0;
  for (const std::string& name : ListDirectorySorted(kBase + "/maps")) {
    ASSERT_TRUE(LoadMap(kBase + "/maps/" + name)) << name;
    const auto& grid = Grid();
    // Cells are 32 x 16 pixels, so at most 20 columns and 30 rows fit. Maps with their own palette
    // are passed over, as the expected texels come from the two loaded brick pictures.
    if (grid.bricks_x * 32 > 640 || grid.bricks_y * 16 > 480 || MapInfo().CustomPalette) continue;
    ++maps;
    // Without an offset, cell x, y starts at pixel 32 * x, 16 * y, which the sampling below
    // depends on.
    Camera().ViewOffsetX = Camera().ViewOffsetY = 0;
    auto& g = Frame().PowerGraph;
    g.Clear(0xFF000000);
    g.BeginScene();
    g.Antialias = false;
    DrawWorld();
    const TAGFImage& bricks = Textures().Images[IMG_BRICKS_T];
    const TAGFImage& bricks2 = Textures().Images[IMG_BRICKS_T2];
    const TAGFImage& item = Textures().Images[IMG_ITEM];
    for (int x = 0; x < grid.bricks_x; ++x)
      for (int y = 0; y < grid.bricks_y; ++y) {
        const TMapCell& c = grid.MapCells[x][y];
        const uint32_t got = Pixel(32 * x + 16, 16 * y + 8);
        // Codes 54 to 181 are patterns 0 to 127 of the first picture, and 182 starts again at
        // pattern 0 of the second; code 200 is its pattern 18.
        if (c.code >= 54) {
          const uint32_t want =
              c.code < 182 ? bricks.PatternTexel(c.code - 54, 16, 8) : bricks2.PatternTexel(c.code - 182, 16, 8);
          EXPECT_EQ(got, want & 0xFFFFFFu) << name << " " << x << "," << y;  // drawn opaque
          ++walls;
        } else if (c.itemcell == 1 && ((c.code >= 1 && c.code <= 16) || c.code == 29 || c.code == 30) &&
                   c.countdown < 1) {
          EXPECT_TRUE(Near(got, OverBlack(item.PatternTexel(c.code, 16, 8))))
              << name << " item " << int{c.code} << " at " << x << "," << y << ": " << std::hex << got;
          ++items;
        }
      }
  }
  // These minimums keep the test from passing without having compared anything, for instance when
  // every map was skipped.
  EXPECT_GE(maps, 1);
  EXPECT_GT(walls, 50);
  EXPECT_GT(items, 0);
}

}  // namespace
