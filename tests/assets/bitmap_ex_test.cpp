/*
 * Checks how the picture loader turns TGA, JPEG and BMP bytes into 32-bit ARGB pixels with the top
 * row first. Inputs are built in memory, either by the project's own encoders for round trips or
 * byte by byte where the layout itself is under test. Refused inputs are compared by their exact
 * error text, which also pins down which check comes first. The file tests then cover what only a
 * path can decide: the reader chosen from the extension, and the placeholder for a missing file.
 */
#include "game/assets/bitmap_ex.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/assets/asset_fixtures.h"
#include "tests/common/test_dir.h"

namespace {

using vrltest::EncodeJpeg;
using vrltest::TestPicture;
using vrltest::WriteBytes;

// Returns the refusal text, or an empty one when the picture loads. Only ImageLoadError is caught;
// any other exception escapes and fails the test.
std::string LoadError(const std::vector<uint8_t>& bytes) {
  try {
    vrl::TBitmapEx b;
    b.LoadFromStream(bytes.data(), bytes.size());
  } catch (const vrl::ImageLoadError& e) {
    return e.what();
  }
  return "";
}

// Builds the 18-byte TGA header followed by the image ID. The nine zeros cover the colour map
// fields and the picture origin. In `desc`, 0x20 means the top row is stored first and 0x10 that
// rows run from right to left.
std::vector<uint8_t> TgaHeader(uint8_t type, uint8_t cmap, uint16_t w, uint16_t h, uint8_t depth, uint8_t desc,
                               uint8_t id_len = 0) {
  vrl::ByteWriter t;
  t.U8(id_len);
  t.U8(cmap);
  t.U8(type);
  t.Zeros(9);
  t.U16(w);
  t.U16(h);
  t.U8(depth);
  t.U8(desc);
  for (int i = 0; i < id_len; ++i) t.U8('i');
  return t.Take();
}

TEST(BitmapEx, TgaUncompressedAndRunLength) {
  const int w = 5, h = 3;
  std::vector<uint32_t> px = TestPicture(w, h);
  // Index 4 is the last pixel of the top row. With alpha it must return unchanged; the 24-bit
  // cases have no room for alpha and must give 0xFF112233.
  px[4] = 0x80112233;  // a pixel with its own alpha
  struct Case {
    bool alpha, rle, top_down;
  };
  for (Case c : {Case{true, false, true}, Case{true, true, true}, Case{false, false, false}, Case{false, true, false},
                 Case{true, true, false}}) {
    std::vector<uint8_t> tga = vrl::EncodeTga(px, w, h, c.alpha, c.rle, c.top_down);
    vrl::TBitmapEx b;
    b.LoadFromStream(tga.data(), tga.size());
    ASSERT_EQ(b.Width, w);
    ASSERT_EQ(b.Height, h);
    EXPECT_EQ(b.SourceBits, c.alpha ? 32 : 24);
    for (int i = 0; i < w * h; ++i) {
      uint32_t want = c.alpha ? px[i] : (px[i] | 0xFF000000u);
      EXPECT_EQ(b.Pixels[i], want) << i << " rle " << c.rle << " top " << c.top_down;
    }
  }
}

TEST(BitmapEx, TgaRowOrderAndLongRuns) {
  // Descriptor 0x00: the first stored row is the bottom row.
  std::vector<uint8_t> tga = TgaHeader(2, 0, 1, 2, 24, 0x00, 3);
  tga.insert(tga.end(), {1, 2, 3, 4, 5, 6});
  vrl::TBitmapEx b;
  b.LoadFromStream(tga.data(), tga.size());
  EXPECT_EQ(b.At(0, 1), 0xFF030201u);
  EXPECT_EQ(b.At(0, 0), 0xFF060504u);
  // A run of 128 identical pixels is 0xFF and one pixel; a packet running
  // past the picture is cut at its end.
  std::vector<uint8_t> rle = TgaHeader(10, 0, 100, 1, 32, 0x20);
  // The high bit marks a run and the low seven bits hold the length less one: 0x7F + 1 = 128, of
  // which 28 fall past the 100 pixels. The bytes 10, 20, 30, 40 are blue, green, red and alpha.
  rle.insert(rle.end(), {0xFF, 10, 20, 30, 40});
  b.LoadFromStream(rle.data(), rle.size());
  ASSERT_EQ(b.Pixels.size(), 100u);
  for (uint32_t p : b.Pixels) EXPECT_EQ(p, 0x281E140Au);
}

TEST(BitmapEx, TgaRefusalsInOrder) {
  // The first entry breaks three rules at once, with type 1, a colour map and 8 bits, and must be
  // refused for its type. The entry starting 0xFF 0xD8 is a JPEG start without the JFIF marker; it
  // is read as TGA, where its third byte 0xFF is the type.
  const std::pair<std::vector<uint8_t>, const char*> cases[] = {
      {TgaHeader(1, 1, 2, 2, 8, 0), "TGA graphics is not in True-Color"},
      {TgaHeader(3, 0, 2, 2, 24, 0), "TGA graphics is not in True-Color"},
      {TgaHeader(2, 1, 2, 2, 24, 0), "Color-mapped TGA is not supported"},
      {TgaHeader(10, 0, 2, 2, 16, 0), "Invalid TGA Bit-depth!"},
      {TgaHeader(2, 0, 2, 2, 32, 0x10), "Mirrored TGA is not supported!"},
      {TgaHeader(2, 0, 2, 2, 32, 0x30), "Mirrored TGA is not supported!"},
      {TgaHeader(2, 0, 4, 4, 32, 0x20), "Stream read error"},       // no pixel data
      {TgaHeader(10, 0, 4, 4, 24, 0x20), "Stream read error"},      // no packets
      {TgaHeader(2, 0, 2, 2, 24, 0x20, 200), "Stream read error"},  // image ID past the end
      {{0xFF, 0xD8, 0xFF, 0xE1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "TGA graphics is not in True-Color"},
      {{1, 2, 3}, "Stream read error"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(LoadError(bytes), text);
}

// A picture of no width but some height reads as empty and cuts into
// nothing (no texture of no size).
TEST(BitmapEx, EmptyTgaLoadsAsNothing) {
  // Covers the raw and the run-length reader. No bytes follow the header, so a read of even one
  // pixel would fail.
  for (uint8_t type : {2, 10}) {
    std::vector<uint8_t> tga = TgaHeader(type, 0, 0, 5, 32, 0x20);
    vrl::TBitmapEx b;
    b.LoadFromStream(tga.data(), tga.size());
    EXPECT_EQ(b.Width, 0);
    EXPECT_EQ(b.Height, 5);
    EXPECT_TRUE(b.Pixels.empty());
  }
}

TEST(BitmapEx, HugeTgaIsRefusedBeforeAllocating) {
  // 65535 x 65535 pixels of 4 bytes come to about 17 GB. The data holds a single packet, so a size
  // message, not a read error, shows that the size is checked first.
  std::vector<uint8_t> tga = TgaHeader(10, 0, 65535, 65535, 32, 0x20);
  tga.insert(tga.end(), {0xFF, 1, 2, 3, 4});
  EXPECT_EQ(LoadError(tga), "Picture is too large");
}

TEST(BitmapEx, JpegDecodes) {
  const int w = 24, h = 16;
  std::vector<uint32_t> px(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[y * w + x] = x < 12 ? 0xFFD02010u : 0xFF2040E0u;
  std::vector<uint8_t> jpg = EncodeJpeg(px, w, h);
  // The fourth byte is the JFIF marker, by which bytes without a file name are recognised as JPEG.
  ASSERT_EQ(jpg[3], 0xE0);
  vrl::TBitmapEx b;
  b.LoadFromStream(jpg.data(), jpg.size());
  ASSERT_EQ(b.Width, w);
  ASSERT_EQ(b.Height, h);
  // JPEG is lossy, so each channel may differ by up to 24. The samples at x = 2 and x = 21 keep
  // away from the colour edge at 12, where the error is largest.
  auto near = [](uint32_t a, uint32_t b) {
    for (int s = 0; s < 32; s += 8)
      if (std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)) > 24) return false;
    return true;
  };
  EXPECT_TRUE(near(b.At(2, 8), 0xFFD02010u));
  EXPECT_TRUE(near(b.At(21, 8), 0xFF2040E0u));
  // Damaged JPEG data raises the decoder's error.
  std::vector<uint8_t> cut(jpg.begin(), jpg.begin() + 30);
  EXPECT_EQ(LoadError(cut).rfind("JPEG error", 0), 0u);
}

TEST(BitmapEx, BmpDepths) {
  const int w = 3, h = 2;
  std::vector<uint32_t> px = TestPicture(w, h);
  std::vector<uint8_t> b24 = vrl::EncodeBmp24(px, w, h);
  vrl::TBitmapEx b;
  b.LoadFromStream(b24.data(), b24.size());
  ASSERT_EQ(b.Width, w);
  EXPECT_EQ(b.Pixels, px);
  // 8-bit with a palette, stored top-down (negative height).
  vrl::ByteWriter p;
  // The pixel offset is 14 + 40 + 8 = 62: file header, info header and two palette entries of four
  // bytes.
  p.U8('B'), p.U8('M'), p.U32(0), p.U32(0), p.U32(14 + 40 + 8);
  p.U32(40), p.I32(2), p.I32(-2), p.U16(1), p.U16(8), p.U32(0), p.U32(0), p.I32(0), p.I32(0), p.U32(2), p.U32(0);
  p.U8(0x10), p.U8(0x20), p.U8(0x30), p.U8(0);  // colour 0: B G R
  p.U8(0xAA), p.U8(0xBB), p.U8(0xCC), p.U8(0);
  p.U8(0), p.U8(1), p.U8(0), p.U8(0);  // row 0 (top): 0 1
  p.U8(1), p.U8(1), p.U8(0), p.U8(0);  // row 1: 1 1
  std::vector<uint8_t> b8 = p.Take();
  b.LoadFromStream(b8.data(), b8.size());
  EXPECT_EQ(b.At(0, 0), 0xFF302010u);
  EXPECT_EQ(b.At(1, 0), 0xFFCCBBAAu);
  EXPECT_EQ(b.At(0, 1), 0xFFCCBBAAu);
  // 16-bit 5-5-5.
  vrl::ByteWriter q;
  q.U8('B'), q.U8('M'), q.U32(0), q.U32(0), q.U32(54);
  q.U32(40), q.I32(1), q.I32(1), q.U16(1), q.U16(16), q.U32(0), q.U32(0), q.I32(0), q.I32(0), q.U32(0), q.U32(0);
  // 0x7C00 sets the five red bits, and 31 must widen to 255. The second word pads the row to four
  // bytes.
  q.U16(0x7C00), q.U16(0);
  std::vector<uint8_t> b16 = q.Take();
  b.LoadFromStream(b16.data(), b16.size());
  EXPECT_EQ(b.At(0, 0), 0xFFFF0000u);
}

TEST(BitmapEx, BadBmpsAreRefused) {
  std::vector<uint8_t> good = vrl::EncodeBmp24(TestPicture(4, 4), 4, 4);
  // Overwrites four bytes, lowest first, in a copy of a good file. Offset 10 is the pixel data
  // offset, 14 the header size, 18 the width and 30 the compression.
  auto patched = [&](size_t off, uint32_t v) {
    std::vector<uint8_t> f = good;
    for (int i = 0; i < 4; ++i) f[off + i] = static_cast<uint8_t>(v >> (8 * i));
    return f;
  };
  std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
  for (const std::vector<uint8_t>& f :
       {truncated, patched(10, 0xFFFFFF00u), patched(14, 7), patched(18, 0), patched(30, 1) /* run-length */})
    EXPECT_EQ(LoadError(f), "Bitmap image is not valid");
  // The file has nowhere near the pixels for this width, yet the size limit must answer before the
  // missing data does.
  EXPECT_EQ(LoadError(patched(18, 100000)), "Picture is too large");
}

TEST(BitmapEx, FileDispatchByExtension) {
  vrltest::TempDir dir;
  const int w = 8, h = 8;
  std::vector<uint32_t> px = TestPicture(w, h);
  std::vector<uint8_t> tga = vrl::EncodeTga(px, w, h);
  std::vector<uint8_t> jpg = EncodeJpeg(px, w, h, false);  // no JFIF marker: the name decides
  // Mixed case in the extensions checks that the match ignores case.
  ASSERT_TRUE(WriteBytes(dir / "Picture.TGA", tga));
  ASSERT_TRUE(WriteBytes(dir / "picture.JPG", jpg));
  ASSERT_TRUE(WriteBytes(dir / "p2.dat", jpg));
  ASSERT_TRUE(WriteBytes(dir / "picture.jpeg", jpg));
  vrl::TBitmapEx b;
  b.LoadFromFile(dir / "Picture.TGA");
  EXPECT_EQ(b.Pixels, px);
  b.LoadFromFile(dir / "picture.JPG");
  EXPECT_EQ(b.Width, w);
  b.LoadFromFile(dir / "p2.dat");
  EXPECT_EQ(b.Width, w);
  EXPECT_THROW(b.LoadFromFile(dir / "picture.jpeg"), vrl::ImageLoadError);  // BMP reader
}

TEST(BitmapEx, MissingFileGivesThePlaceholder) {
  vrltest::TempDir dir;
  vrl::TBitmapEx b;
  b.LoadFromFile(dir / "nothing.tga");
  EXPECT_EQ(b.Placeholder, 1);
  ASSERT_EQ(b.Width, 64);
  ASSERT_EQ(b.Height, 64);
  int orange = 0, black = 0;
  // Orange is the background and black the text; the limits are loose, so the wording can change.
  for (uint32_t p : b.Pixels) orange += p == 0xFFFFAE00u, black += p == 0xFF000000u;
  EXPECT_GT(orange, 300);
  EXPECT_GT(black, 40);  // the text
  b.LoadFromFile(dir / "missing.bmp");
  EXPECT_EQ(b.Placeholder, 1);
  std::vector<uint8_t> tga = vrl::EncodeTga(TestPicture(2, 2), 2, 2);
  ASSERT_TRUE(WriteBytes(dir / "a.tga", tga));
  b.LoadFromFile(dir / "a.tga");
  // The same object held a placeholder just before, so a successful load has to clear the flag.
  EXPECT_EQ(b.Placeholder, 0);
}

}  // namespace
