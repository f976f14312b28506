#include "game/assets/agf_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "tests/assets/asset_fixtures.h"
#include "tests/common/test_dir.h"

namespace {

using vrltest::MakeAgfx;
using vrltest::TestPicture;

vrl::TBitmapEx Picture(int w, int h) {
  vrl::TBitmapEx b;
  b.Width = w;
  b.Height = h;
  b.Pixels = TestPicture(w, h);
  return b;
}

TEST(AgfImage, RecordGridAndPixels) {
  std::vector<uint8_t> rec = MakeAgfx(256, 256, 32, 16, 2);
  vrl::TAGFImage img;
  ASSERT_EQ(img.LoadFromAGF(rec.data(), rec.size(), vrl::FMT_A8R8G8B8), 0);
  EXPECT_EQ(img.Initialized, 1);
  EXPECT_EQ(img.PatternColumns, 8);
  EXPECT_EQ(img.PatternRows, 16);
  EXPECT_EQ(img.PatternsPerTexture, 128);
  EXPECT_EQ(img.PatternCount, 256);
  ASSERT_EQ(img.Textures.size(), 2u);
  // Pattern 129 = texture 1, column 1, row 0; pixels of texture t are
  // TestPixel(x + t, y).
  EXPECT_EQ(img.PatternTexel(129, 3, 5), vrltest::TestPixel(32 + 3 + 1, 5));
  EXPECT_EQ(img.PatternTexel(9, 0, 0), vrltest::TestPixel(32, 16));
  // A second load into a filled image is refused.
  EXPECT_EQ(img.LoadFromAGF(rec.data(), rec.size(), vrl::FMT_A8R8G8B8), -3);
  EXPECT_EQ(img.Finalize(), 0);
  EXPECT_EQ(img.Finalize(), -1);
  // Pattern size 0 x 0 means one pattern per texture.
  std::vector<uint8_t> whole = MakeAgfx(16, 8, 0, 0, 3);
  ASSERT_EQ(img.LoadFromAGF(whole.data(), whole.size(), vrl::FMT_A8R8G8B8), 0);
  EXPECT_EQ(img.PatternWidth, 16);
  EXPECT_EQ(img.PatternHeight, 8);
  EXPECT_EQ(img.PatternCount, 3);
}

TEST(AgfImage, RecordRefusals) {
  struct Case {
    const char* what;
    std::vector<uint8_t> rec;
    int32_t format;
    int code;
  };
  std::vector<uint8_t> bad_magic = MakeAgfx(8, 8, 8, 8, 1);
  bad_magic[0] = 'X';
  std::vector<uint8_t> short_pixels = MakeAgfx(8, 8, 8, 8, 2);
  short_pixels.resize(short_pixels.size() - 1);
  std::vector<uint8_t> huge = MakeAgfx(1, 1, 1, 1, 1);
  huge[4] = 0, huge[5] = 0, huge[6] = 0, huge[7] = 0x10;  // width 2^28
  std::vector<uint8_t> many = MakeAgfx(8, 8, 8, 8, 1);
  many[20] = 0xFF, many[21] = 0xFF, many[22] = 0xFF, many[23] = 0x7F;  // 2^31-1 textures
  const Case cases[] = {
      {"format 30 is for files only", MakeAgfx(8, 8, 8, 8, 1), 30, -2},
      {"format 28 unknown", MakeAgfx(8, 8, 8, 8, 1), 28, -2},
      {"bad magic", bad_magic, 21, -12},
      {"too short for a header", {'A', 'G', 'F', 'X', 1}, 21, -12},
      {"pixel data cut short", short_pixels, 21, -12},
      {"pattern wider than the texture", MakeAgfx(8, 8, 16, 8, 1), 21, -3},
      {"negative pattern", MakeAgfx(8, 8, -1, 8, 1), 21, -3},
      {"no textures", MakeAgfx(8, 8, 8, 8, 0), 21, -3},
      {"zero-sized texture", MakeAgfx(0, 0, 0, 0, 1), 21, -3},
      {"huge texture", huge, 21, -3},
      {"huge texture count", many, 21, -12},
  };
  for (const Case& c : cases) {
    vrl::TAGFImage img;
    EXPECT_EQ(img.LoadFromAGF(c.rec.data(), c.rec.size(), c.format), c.code) << c.what;
    EXPECT_EQ(img.Initialized, 0) << c.what;
    EXPECT_TRUE(img.Textures.empty()) << c.what;
  }
}

TEST(AgfImage, CuttingPictures) {
  // 320 x 16 cut into 32 x 16 on 256 x 256 textures: 10 patterns, one texture.
  vrl::TAGFImage img;
  ASSERT_EQ(img.LoadFromBitmap(Picture(320, 16), 32, 16, 256, 256, vrl::FMT_A8R8G8B8), 0);
  EXPECT_EQ(img.PatternCount, 10);
  EXPECT_EQ(img.Textures.size(), 1u);
  for (int g : {0, 7, 8, 9})
    for (auto [x, y] : {std::pair{0, 0}, {31, 15}, {5, 9}})
      EXPECT_EQ(img.PatternTexel(g, x, y), vrltest::TestPixel(g * 32 + x, y)) << g;
  // Patterns spill into further textures: 40 patterns of 64 x 64 on 128 x 128.
  vrl::TAGFImage many;
  ASSERT_EQ(many.LoadFromBitmap(Picture(64 * 8, 64 * 5), 64, 64, 128, 128, vrl::FMT_A8R8G8B8), 0);
  EXPECT_EQ(many.PatternCount, 40);
  EXPECT_EQ(many.Textures.size(), 10u);
  EXPECT_EQ(many.PatternTexel(13, 1, 2), vrltest::TestPixel(5 * 64 + 1, 64 + 2));
  // Sizes of 0 take the picture's; a partial pattern at the edge is dropped.
  vrl::TAGFImage whole;
  ASSERT_EQ(whole.LoadFromBitmap(Picture(50, 20), 0, 0, 0, 0, vrl::FMT_A8R8G8B8), 0);
  EXPECT_EQ(whole.PatternCount, 1);
  vrl::TAGFImage edge;
  ASSERT_EQ(edge.LoadFromBitmap(Picture(70, 20), 32, 16, 256, 256, vrl::FMT_A8R8G8B8), 0);
  EXPECT_EQ(edge.PatternCount, 2);
  // Format 30 is fine for pictures; patterns larger than the picture are not.
  vrl::TAGFImage f30, none;
  EXPECT_EQ(f30.LoadFromBitmap(Picture(32, 16), 32, 16, 256, 256, vrl::FMT_X4R4G4B4), 0);
  EXPECT_EQ(none.LoadFromBitmap(Picture(16, 16), 32, 16, 256, 256, vrl::FMT_A8R8G8B8), -3);
  EXPECT_EQ(none.LoadFromBitmap(Picture(0, 0), 0, 0, 0, 0, vrl::FMT_A8R8G8B8), -3);
  EXPECT_EQ(none.LoadFromBitmap(Picture(32, 16), 32, 16, 256, 256, 31), -2);
  EXPECT_EQ(f30.LoadFromBitmap(Picture(32, 16), 32, 16, 256, 256, 21), -4);  // already filled
}

TEST(AgfImage, WholePicturesGetPowerOfTwoTextures) {
  const std::tuple<int, int, int, int> cases[] = {
      {300, 200, 512, 256}, {256, 100, 256, 128}, {1, 1, 1, 1}, {17, 64, 32, 64}};
  for (auto [w, h, tw, th] : cases) {
    vrl::TAGFImage img;
    ASSERT_EQ(img.LoadWholeFromBitmap(Picture(w, h), vrl::FMT_A8R8G8B8), 0);
    EXPECT_EQ(img.TextureWidth, tw);
    EXPECT_EQ(img.TextureHeight, th);
    EXPECT_EQ(img.PatternWidth, w);
    EXPECT_EQ(img.PatternHeight, h);
    EXPECT_EQ(img.PatternCount, 1);
    EXPECT_EQ(img.PatternTexel(0, w - 1, h - 1), vrltest::TestPixel(w - 1, h - 1));
  }
}

TEST(AgfImage, PatternCoordsClampAndSwap) {
  std::vector<uint8_t> rec = MakeAgfx(64, 32, 16, 16, 1);
  vrl::TAGFImage img;
  ASSERT_EQ(img.LoadFromAGF(rec.data(), rec.size(), vrl::FMT_A8R8G8B8), 0);
  vrl::TexCoords c;
  ASSERT_TRUE(img.PatternCoords(-5, false, false, c));
  EXPECT_FLOAT_EQ(c.u[0], 0.0f);
  EXPECT_FLOAT_EQ(c.u[1], 0.25f);
  EXPECT_FLOAT_EQ(c.v[2], 0.5f);
  ASSERT_TRUE(img.PatternCoords(img.PatternCount + 3, true, true, c));  // last: column 3, row 1
  EXPECT_FLOAT_EQ(c.u[0], 1.0f);                                        // mirrored: uRight first
  EXPECT_FLOAT_EQ(c.u[1], 0.75f);
  EXPECT_FLOAT_EQ(c.v[0], 1.0f);  // flipped: vBottom first
  EXPECT_FLOAT_EQ(c.v[2], 0.5f);
  ASSERT_TRUE(img.RectCoords(0, 8, 4, 16, 8, false, false, c));
  EXPECT_FLOAT_EQ(c.u[3], 0.375f);
  EXPECT_FLOAT_EQ(c.v[3], 0.375f);
  EXPECT_FALSE(img.RectCoords(1, 0, 0, 1, 1, false, false, c));
  vrl::TAGFImage empty;
  EXPECT_FALSE(empty.PatternCoords(0, false, false, c));
}

TEST(AgfImage, TextureFormatsReduceChannels) {
  const uint32_t src = 0x9A6B3C1Fu;  // a 0x9A, r 0x6B, g 0x3C, b 0x1F
  const std::pair<int32_t, uint32_t> cases[] = {
      {21, 0x9A6B3C1Fu},  // copy
      {22, 0xFF6B3C1Fu},  // no alpha
      {23, 0xFF6B3C18u},  // R5G6B5
      {24, 0xFF6B3918u},  // X1R5G5B5
      {25, 0xFF6B3918u},  // A1R5G5B5: alpha 0x9A keeps the bit
      {26, 0x99663311u},  // A4R4G4B4
      {27, 0xFF6D2400u},  // R3G3B2
      {29, 0x9A6D2400u},  // A8R3G3B2
      {30, 0xFF663311u},  // X4R4G4B4
  };
  for (auto [fmt, want] : cases) EXPECT_EQ(vrl::ConvertTexel(fmt, src), want) << fmt;
  EXPECT_EQ(vrl::ConvertTexel(25, 0x7FFFFFFFu) >> 24, 0u);
}

TEST(AgfImage, ColourKeyOnOneBitAlpha) {
  vrl::TBitmapEx b = Picture(4, 1);
  b.Pixels = {0xFFFFFFFFu, 0xFF000000u, 0xFFFCFCFCu, 0xFF123456u};
  vrl::TAGFImage img;
  ASSERT_EQ(img.LoadFromBitmap(b, 0, 0, 0, 0, vrl::FMT_A1R5G5B5), 0);
  ASSERT_EQ(img.SetColorKey(0xFFFFFF), 0);
  EXPECT_EQ(img.PatternTexel(0, 0, 0) >> 24, 0u);  // white: see-through
  EXPECT_EQ(img.PatternTexel(0, 1, 0) >> 24, 255u);
  EXPECT_EQ(img.PatternTexel(0, 2, 0) >> 24, 0u);  // same 15-bit colour as white
  EXPECT_EQ(img.PatternTexel(0, 3, 0) >> 24, 255u);
  // The key is a Windows colour value: red in the low byte.
  ASSERT_EQ(img.SetColorKey(0x563412), 0);
  EXPECT_EQ(img.PatternTexel(0, 3, 0) >> 24, 0u);
  EXPECT_EQ(img.PatternTexel(0, 0, 0) >> 24, 255u);
  vrl::TAGFImage other, empty;
  ASSERT_EQ(other.LoadFromBitmap(b, 0, 0, 0, 0, vrl::FMT_A8R8G8B8), 0);
  EXPECT_EQ(other.SetColorKey(0), -2);
  EXPECT_EQ(empty.SetColorKey(0), -3);
}

// Once the renderer has its copy, the texels may go: the picture keeps its
// grid (and its generation, as nothing new was loaded) but holds no texels,
// refuses a colour key it could no longer apply, and loads afresh after a
// release of the whole image.
TEST(AgfImage, ReleasedTexelsKeepTheGridAndRefuseAColourKey) {
  std::vector<uint8_t> rec = vrltest::MakeAgfx(64, 32, 16, 16, 2);
  vrl::TAGFImage img;
  ASSERT_EQ(img.LoadFromAGF(rec.data(), rec.size(), vrl::FMT_A1R5G5B5), 0);
  const uint32_t generation = img.Generation;
  img.ReleaseTexels();
  EXPECT_TRUE(img.Textures.empty());
  EXPECT_EQ(img.TexelsReleased, 1);
  EXPECT_EQ(img.Initialized, 1);
  EXPECT_EQ(img.PatternCount, 16);
  EXPECT_EQ(img.PatternWidth, 16);
  EXPECT_EQ(img.TextureWidth, 64);
  EXPECT_EQ(img.Generation, generation);
  EXPECT_EQ(img.PatternTexel(3, 1, 1), 0u);
  EXPECT_EQ(img.SetColorKey(0xFFFFFF), -3);
  EXPECT_EQ(img.Generation, generation);
  ASSERT_EQ(img.Finalize(), 0);
  EXPECT_EQ(img.TexelsReleased, 0);
  ASSERT_EQ(img.LoadFromAGF(rec.data(), rec.size(), vrl::FMT_A1R5G5B5), 0);
  EXPECT_EQ(img.TexelsReleased, 0);
  EXPECT_EQ(img.PatternTexel(5, 2, 3), vrl::ConvertTexel(vrl::FMT_A1R5G5B5, vrltest::TestPixel(16 + 2, 16 + 3)));
  EXPECT_EQ(img.SetColorKey(0xFFFFFF), 0);
  vrl::TAGFImage empty;
  empty.ReleaseTexels();  // nothing loaded: nothing to release
  EXPECT_EQ(empty.TexelsReleased, 0);
}

// A picture described from its record's header has the grid a full load
// gives and no texels; its texels come later, with every check of a full
// load. One whose record fails then (here a stored byte past the header) is
// refused: the picture is emptied, as a failing load leaves it.
TEST(AgfImage, DescribedPicturesLoadTheirTexelsLater) {
  vrltest::TempDir dir;
  const std::vector<uint8_t> rec = MakeAgfx(64, 32, 16, 8, 3);
  vrl::VtdbWriter w;
  ASSERT_EQ(w.AddRecord("packed", rec, vrl::kCodingBzip2), 0);
  ASSERT_EQ(w.AddRecord("stored", rec, vrl::kCodingStored), 0);
  std::vector<uint8_t> file = w.Build();
  ASSERT_TRUE(vrltest::WriteBytes(dir / "g.d", file));
  auto archive = std::make_shared<const vrl::TVTDb>(vrltest::ReaderFor(dir / "g.d"));
  for (const char* record : {"packed", "stored"}) {
    SCOPED_TRACE(record);
    vrl::TAGFImage full, described;
    ASSERT_EQ(full.LoadFromArchive(*archive, vrl::FMT_A4R4G4B4, record), 0);
    ASSERT_EQ(described.DescribeFromArchive(archive, vrl::FMT_A4R4G4B4, record), 0);
    EXPECT_EQ(described.Initialized, 1);
    EXPECT_EQ(described.TexelsPending, 1);
    EXPECT_TRUE(described.Textures.empty());
    EXPECT_EQ(described.TextureCount, 3);
    EXPECT_EQ(described.TextureWidth, full.TextureWidth);
    EXPECT_EQ(described.TextureHeight, full.TextureHeight);
    EXPECT_EQ(described.PatternWidth, full.PatternWidth);
    EXPECT_EQ(described.PatternHeight, full.PatternHeight);
    EXPECT_EQ(described.PatternCount, full.PatternCount);
    EXPECT_EQ(described.PatternsPerTexture, full.PatternsPerTexture);
    EXPECT_EQ(described.Format, full.Format);
    EXPECT_EQ(described.SetColorKey(0), -3);
    EXPECT_EQ(described.PatternTexel(1, 0, 0), 0u);
    const uint32_t generation = described.Generation;
    ASSERT_EQ(described.LoadPendingTexels(), 0);
    EXPECT_EQ(described.TexelsPending, 0);
    EXPECT_TRUE(described.Textures == full.Textures);
    EXPECT_EQ(described.Generation, generation);
    EXPECT_EQ(described.LoadPendingTexels(), 0);  // nothing pending: nothing to do
    EXPECT_EQ(described.DescribeFromArchive(archive, vrl::FMT_A4R4G4B4, record), -5);
  }

  // The stored record damaged past its header: described, refused later.
  const uint32_t table = static_cast<uint32_t>(file[16]) | static_cast<uint32_t>(file[17]) << 8 |
                         static_cast<uint32_t>(file[18]) << 16 | static_cast<uint32_t>(file[19]) << 24;
  const size_t stored = file[table + 64 + 36] | static_cast<size_t>(file[table + 64 + 37]) << 8 |
                        static_cast<size_t>(file[table + 64 + 38]) << 16;
  file[stored + 64 + 100] ^= 0x55;
  ASSERT_TRUE(vrltest::WriteBytes(dir / "bad.d", file));
  auto bad = std::make_shared<const vrl::TVTDb>(vrltest::ReaderFor(dir / "bad.d"));
  vrl::TAGFImage full, described;
  EXPECT_EQ(full.LoadFromArchive(*bad, vrl::FMT_A8R8G8B8, "stored"), -11);
  ASSERT_EQ(described.DescribeFromArchive(bad, vrl::FMT_A8R8G8B8, "stored"), 0);
  const uint32_t generation = described.Generation;
  EXPECT_EQ(described.LoadPendingTexels(), -11);
  EXPECT_EQ(described.Initialized, 0);
  EXPECT_EQ(described.TexelsPending, 0);
  EXPECT_EQ(described.PatternCount, 0);
  EXPECT_EQ(described.TextureCount, 0);
  EXPECT_NE(described.Generation, generation);
}

// The header alone gets a full load's refusals: the same records fail.
TEST(AgfImage, DescriptionsRefuseWhatLoadsRefuse) {
  vrltest::TempDir dir;
  std::vector<uint8_t> bad_magic = MakeAgfx(8, 8, 8, 8, 1);
  bad_magic[0] = 'X';
  std::vector<uint8_t> short_pixels = MakeAgfx(8, 8, 8, 8, 2);
  short_pixels.resize(short_pixels.size() - 1);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> records = {
      {"magic", bad_magic},
      {"short", short_pixels},
      {"header", {'A', 'G', 'F', 'X', 1}},
      {"wide", MakeAgfx(8, 8, 16, 8, 1)},
      {"none", MakeAgfx(8, 8, 8, 8, 0)},
  };
  vrl::VtdbWriter w;
  for (const auto& [name, rec] : records) ASSERT_EQ(w.AddRecord(name, rec), 0);
  ASSERT_TRUE(vrltest::WriteBytes(dir / "r.d", w.Build()));
  auto archive = std::make_shared<const vrl::TVTDb>(vrltest::ReaderFor(dir / "r.d"));
  for (const auto& [name, rec] : records) {
    vrl::TAGFImage full, described;
    const int code = full.LoadFromArchive(*archive, vrl::FMT_A8R8G8B8, name);
    EXPECT_NE(code, 0) << name;
    EXPECT_EQ(described.DescribeFromArchive(archive, vrl::FMT_A8R8G8B8, name), code) << name;
    EXPECT_EQ(described.Initialized, 0) << name;
  }
  vrl::TAGFImage missing;
  EXPECT_EQ(missing.DescribeFromArchive(archive, vrl::FMT_A8R8G8B8, "absent"), -11);
  EXPECT_EQ(missing.DescribeFromArchive(archive, 30, "none"), -2);
  EXPECT_EQ(missing.DescribeFromArchive(nullptr, vrl::FMT_A8R8G8B8, "none"), -11);
}

TEST(AgfImage, LoadFromFileAndStream) {
  vrltest::TempDir dir;
  std::vector<uint8_t> tga = vrl::EncodeTga(TestPicture(64, 16), 64, 16);
  ASSERT_TRUE(vrltest::WriteBytes(dir / "sheet.tga", tga));
  vrl::TAGFImage a, b, c;
  ASSERT_EQ(a.LoadFromFile(dir / "sheet.tga", 32, 16, 256, 256, vrl::FMT_A8R8G8B8), 0);
  EXPECT_EQ(a.PatternCount, 2);
  ASSERT_EQ(b.LoadFromStream(tga.data(), tga.size(), 16, 16, 64, 64, vrl::FMT_A8R8G8B8), 0);
  EXPECT_EQ(b.PatternCount, 4);
  // A bad picture raises the loader's error through the image.
  std::vector<uint8_t> mirrored = tga;
  mirrored[17] |= 0x10;
  EXPECT_THROW(c.LoadFromStream(mirrored.data(), mirrored.size(), 0, 0, 0, 0, 21), vrl::ImageLoadError);
  EXPECT_EQ(c.Initialized, 0);
}

}  // namespace
