#include "game/frame/texture_upload.h"

#include "tests/frame/screen_fixture.h"

using namespace vrl;

namespace {

class TextureUploading : public vrltest::ScreenTest {
 protected:
  void TearDown() override {
    SetReleaseTexelsAfterUpload(false);
    ScreenTest::TearDown();
  }
  // Pattern p of the item picture is the colour 0xFF0000p0.
  static uint32_t Colour(int p) { return 0xFF000000u | static_cast<uint32_t>(p) << 4; }
  static uint32_t DrawnPattern(int pattern) {
    auto& g = Frame().PowerGraph;
    g.Clear(0xFF000000u);
    g.BeginScene();
    g.Draw(Img(IMG_ITEM), 0, 0, pattern, 0);
    g.EndScene();
    return Pixel(8, 8);
  }
};

// The program frees the table's own texels once the renderer has its copy;
// the picture is still drawn from that copy, frame after frame.
TEST_F(TextureUploading, TheTableCopyIsFreedOnceUploaded) {
  StartGraph(VideoBackend::Soft, 64, 32);
  SetReleaseTexelsAfterUpload(true);
  MakeSlot(IMG_ITEM, 16, 16, 4, 2, Colour);
  EXPECT_EQ(DrawnPattern(3), Colour(3) & 0xFFFFFFu);
  const TAGFImage& table = Textures().Images[IMG_ITEM];
  EXPECT_TRUE(table.Textures.empty());
  EXPECT_EQ(table.TexelsReleased, 1);
  EXPECT_EQ(table.PatternCount, 4);
  EXPECT_EQ(Img(IMG_ITEM).pattern_count, 4);
  EXPECT_EQ(DrawnPattern(2), Colour(2) & 0xFFFFFFu);
  // A new picture in the slot is uploaded afresh.
  MakeSlot(IMG_ITEM, 16, 16, 4, 2, [](int p) { return Colour(p + 8); });
  EXPECT_EQ(DrawnPattern(1), Colour(9) & 0xFFFFFFu);
  EXPECT_TRUE(Textures().Images[IMG_ITEM].Textures.empty());
}

// Without the program's switch the texels stay for whoever loaded them.
TEST_F(TextureUploading, TexelsStayUnlessTheProgramAsks) {
  StartGraph(VideoBackend::Soft, 64, 32);
  MakeSlot(IMG_ITEM, 16, 16, 4, 2, Colour);
  EXPECT_EQ(DrawnPattern(1), Colour(1) & 0xFFFFFFu);
  EXPECT_EQ(Textures().Images[IMG_ITEM].PatternTexel(1, 0, 0), Colour(1));
}

}  // namespace
