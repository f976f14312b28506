// The editor's image list as the base data builder makes it and the window
// reads it: every picture with the pattern size and count the view draws
// from, and the palette tiles made from a map's BMP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/map_file.h"
#include "editor/window/editor_images.h"
#include "game/assets/bitmap_ex.h"

namespace {

using vrl::editor::EditorImages;

TEST(EditorImages, EveryPictureHasThePatternsTheViewDraws) {
  EditorImages images;
  std::string error;
  ASSERT_TRUE(images.Load(std::string(VRL_BINARY_DIR) + "/basevrl/system/tessarc.d", error)) << error;
  const struct {
    const char* name;
    int width, height, patterns;  // at least that many patterns
  } cases[] = {{"brick", 32, 16, 256}, {"sel", 36, 20, 2},  {"OBJ", 32, 16, 10},    {"doortrigger", 32, 16, 4},
               {"sl", 32, 16, 3},      {"bar", 181, 78, 1}, {"pointer", 32, 32, 1}, {"logo", 128, 64, 1}};
  for (const auto& c : cases) {
    const vrl::editor::PatternImage& p = images.Get(c.name);
    EXPECT_EQ(p.pattern_width, c.width) << c.name;
    EXPECT_EQ(p.pattern_height, c.height) << c.name;
    EXPECT_GE(p.count, c.patterns) << c.name;
  }
  // A picture that is not in the list is empty and draws nothing.
  EXPECT_TRUE(images.Get("palette").Empty());
  // Every wall code has a tile with something in it.
  const vrl::editor::PatternImage& brick = images.Get("brick");
  for (int code = vrl::BRICK_WALL_FIRST; code < 256; ++code) {
    const QRgb middle = brick.texture.pixel((code % brick.columns) * 32 + 16, (code / brick.columns) * 16 + 8);
    EXPECT_GT(qAlpha(middle), 0) << code;
  }
}

TEST(EditorImages, AMissingArchiveIsNamed) {
  EditorImages images;
  std::string error;
  EXPECT_FALSE(images.Load("/nonexistent/tessarc.d", error));
  EXPECT_NE(error.find("/nonexistent/tessarc.d"), std::string::npos) << error;
  EXPECT_TRUE(images.Get("brick").Empty());
}

TEST(EditorImages, PaletteTilesAndTheirSeeThroughColour) {
  // 64 x 16: two tiles, the left red, the right with a magenta pixel.
  std::vector<uint32_t> pixels(64 * 16, 0xFFFF0000u);
  for (int x = 32; x < 64; ++x)
    for (int y = 0; y < 16; ++y) pixels[y * 64 + x] = 0xFF00FF00u;
  pixels[5 * 64 + 40] = 0xFFFF00FFu;
  const std::vector<uint8_t> bmp = vrl::EncodeBmp24(pixels, 64, 16);
  const struct {
    bool transparent;
    int32_t transcolor;  // 0x00BBGGRR
    int see_through_alpha;
  } cases[] = {{false, 0x00FF00FF, 255}, {true, 0x00FF00FF, 0}, {true, 0x000FFFFF, 255}};
  for (const auto& c : cases) {
    EditorImages images;
    ASSERT_TRUE(images.SetPalette(bmp, c.transparent, c.transcolor));
    const vrl::editor::PatternImage& p = images.Palette();
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(qAlpha(p.texture.pixel(40, 5)), c.see_through_alpha);
    EXPECT_EQ(p.texture.pixel(3, 3), 0xFFFF0000u);
  }
  EditorImages images;
  EXPECT_FALSE(images.SetPalette({'B', 'M', 0, 0}, false, 0));
  EXPECT_TRUE(images.Palette().Empty());
  EXPECT_TRUE(images.SetPalette({}, false, 0));
  EXPECT_TRUE(images.Palette().Empty());
}

}  // namespace
