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

// Img hands out an up-to-date copy without the full check; every change
// of the slot's picture must still reach the renderer, asked once or again
// and again (each step asks twice: the second call takes the short way).
TEST_F(TextureUploading, EveryChangeOfThePictureReachesTheCopy) {
  StartGraph(VideoBackend::Soft, 64, 32);
  struct Step {
    const char* what;
    void (*change)();
    int pattern_width;  // of the copy afterwards; 0: nothing uploaded
    uint32_t pixel;     // pattern 1 drawn at 0, 0
  };
  const Step steps[] = {
      {"first load", [] { MakeSlot(IMG_ITEM, 16, 16, 4, 2, Colour); }, 16, Colour(1) & 0xFFFFFFu},
      {"unchanged", [] {}, 16, Colour(1) & 0xFFFFFFu},
      {"new load", [] { MakeSlot(IMG_ITEM, 12, 12, 4, 2, [](int p) { return Colour(p + 4); }); }, 12,
       Colour(5) & 0xFFFFFFu},
      {"same size, new texels", [] { MakeSlot(IMG_ITEM, 12, 12, 4, 2, [](int p) { return Colour(p + 8); }); }, 12,
       Colour(9) & 0xFFFFFFu},
      {"picture released", [] { Textures().Images[IMG_ITEM].Finalize(); }, 0, 0},
      {"loaded again", [] { MakeSlot(IMG_ITEM, 16, 16, 4, 2, [](int p) { return Colour(p + 2); }); }, 16,
       Colour(3) & 0xFFFFFFu},
      {"every texture released", [] { FinalizeAll(); }, 0, 0},
      {"loaded after the release", [] { MakeSlot(IMG_ITEM, 16, 16, 4, 2, Colour); }, 16, Colour(1) & 0xFFFFFFu},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    for (int ask = 0; ask < 2; ++ask) {
      EXPECT_EQ(Img(IMG_ITEM).pattern_width, step.pattern_width);
      EXPECT_EQ(Img(IMG_ITEM).Initialized(), step.pattern_width != 0);
      EXPECT_EQ(DrawnPattern(1), step.pixel);
    }
  }
}

// Slots outside the table give the empty picture, which draws nothing.
TEST_F(TextureUploading, OutOfRangeSlotsAreEmpty) {
  StartGraph(VideoBackend::Soft, 64, 32);
  for (int slot : {-1, kImageSlots, kImageSlots + 1, -kImageSlots}) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(Img(slot).Initialized());
    EXPECT_EQ(Img(slot).pattern_width, 0);
  }
}

}  // namespace
