#include "game/frame/texture_upload.h"

#include <memory>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "common/file_paths.h"
#include "game/assets/vtdb.h"
#include "tests/common/test_dir.h"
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

// An archive of one picture, "item": 4 patterns of 16 x 16 in 2 columns
// on one 32 x 32 texture, pattern p in Colour(p); stored (not coded), so a
// test can damage a texel past the header, which the CRC then refuses.
std::vector<uint8_t> ItemArchive(bool damaged) {
  ByteWriter rec;
  rec.Bytes("AGFX", 4);
  for (int32_t v : {32, 32, 16, 16, 1}) rec.I32(v);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) rec.U32(0xFF000000u | static_cast<uint32_t>((y / 16) * 2 + x / 16) << 4);
  VtdbWriter w;
  w.AddRecord("item", rec.Take(), kCodingStored);
  std::vector<uint8_t> file = w.Build();
  // The archive's header, the record's header, then its payload.
  if (damaged) file[kVtdbHeaderSize + kVtdbEntrySize + 200] ^= 0x10;
  return file;
}

// A picture only described (as the program loads them for the null back
// end) is decoded when a back end that draws pixels takes its copy, with
// the record's checks: one that fails them then is refused, its slot
// empty, as a failed load leaves it. The null back end never decodes it.
TEST_F(TextureUploading, DescribedPicturesAreDecodedForABackEndThatDraws) {
  vrltest::TempDir dir;
  for (bool damaged : {false, true}) {
    const std::string path = dir / (damaged ? "bad.d" : "good.d");
    const std::vector<uint8_t> file = ItemArchive(damaged);
    ASSERT_TRUE(WriteWholeFile(path, std::string(file.begin(), file.end())));
    auto archive = std::make_shared<TVTDb>();
    archive->FileName = path;
    archive->OpenMode = TOpenModes::opReadOnly;
    for (VideoBackend backend : {VideoBackend::Null, VideoBackend::Soft}) {
      SCOPED_TRACE(std::string(damaged ? "damaged, " : "whole, ") + (backend == VideoBackend::Null ? "null" : "soft"));
      StartGraph(backend, 64, 32);
      TAGFImage& table = Textures().Images[IMG_ITEM];
      table.Finalize();
      ASSERT_EQ(table.DescribeFromArchive(archive, FMT_A8R8G8B8, "item"), 0);
      const bool refused = damaged && backend == VideoBackend::Soft;
      EXPECT_EQ(Img(IMG_ITEM).pattern_count, refused ? 0 : 4);
      EXPECT_EQ(Img(IMG_ITEM).Initialized(), !refused);
      EXPECT_EQ(table.Initialized, refused ? 0 : 1);
      EXPECT_EQ(table.TexelsPending, backend == VideoBackend::Null ? 1 : 0);
      if (backend == VideoBackend::Soft && !damaged) {
        EXPECT_EQ(DrawnPattern(3), Colour(3) & 0xFFFFFFu);
        EXPECT_EQ(table.PatternTexel(2, 5, 5), Colour(2));
      }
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
