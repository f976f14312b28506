// Run-length-coded BMPs through the picture loader: each kind of code as
// hand-written data, whole pictures from the test's writer, and files that
// ImageMagick writes checked against its own uncompressed copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/file_paths.h"
#include "game/assets/bitmap_ex.h"
#include "tests/assets/rle_bmp_writer.h"
#include "tests/common/test_dir.h"

namespace {

using vrltest::EncodeRleBmp;
using vrltest::RleBmpFile;

// A colour table of `n` distinct colours.
std::vector<uint32_t> Colours(int n) {
  // Red alone makes the colours distinct for up to 256 entries. Entry 5 is red 5, green 250, blue
  // 15: 0x05FA0F. The alpha byte stays zero here and is added by Expected.
  std::vector<uint32_t> c;
  for (int i = 0; i < n; ++i)
    c.push_back(static_cast<uint32_t>(i) << 16 | static_cast<uint32_t>(255 - i) << 8 |
                static_cast<uint32_t>(i * 3 & 255));
  return c;
}

// Loads into the caller's bitmap and returns the refusal text, empty on success, so one call
// serves both the accepted and the refused cases.
std::string Loaded(const std::vector<uint8_t>& file, vrl::TBitmapEx& b) {
  try {
    b.LoadFromStream(file.data(), file.size());
  } catch (const vrl::ImageLoadError& e) {
    return e.what();
  }
  return "";
}

// The pixels `indices` stand for in `colours` (black past its end).
std::vector<uint32_t> Expected(const std::vector<uint8_t>& indices, const std::vector<uint32_t>& colours) {
  std::vector<uint32_t> px;
  // Index 5 becomes 0xFF05FA0F; index 200 with 16 colours becomes 0xFF000000.
  for (uint8_t i : indices) px.push_back(0xFF000000u | (i < colours.size() ? colours[i] : 0));
  return px;
}

// One stream of codes and what it must decode to. The codes fill the picture from the bottom row
// up, while `indices` starts at the top, so the rows appear in opposite order.
struct CodedCase {
  const char* what;
  int bits, w, h;
  std::vector<uint8_t> codes;
  std::vector<uint8_t> indices;  // top row first; empty: refused
};

TEST(BmpRle, EachKindOfCode) {
  // In "delta", {1, 1} puts index 1 at the bottom left, {0, 2, 2, 1} moves two right and one up,
  // and {1, 2} writes index 2 at the end of the middle row. Absolute data is padded to an even
  // number of bytes: three 8-bit pixels need a pad, three 4-bit pixels fill two bytes and need
  // none. A code may reach into the row's padding to four bytes but not past it: in a row of 3
  // pixels at 8 bits a run of 4 is read and one of 5 refused.
  const CodedCase cases[] = {
      {"runs, rows ended", 8, 4, 2, {2, 5, 2, 6, 0, 0, 4, 7, 0, 1}, {7, 7, 7, 7, 5, 5, 6, 6}},
      {"absolute run and its pad", 8, 5, 1, {0, 3, 1, 2, 3, 0, 2, 9, 0, 1}, {1, 2, 3, 9, 9}},
      {"absolute run of even count", 8, 5, 1, {0, 4, 1, 2, 3, 4, 1, 8, 0, 1}, {1, 2, 3, 4, 8}},
      {"end of row leaves index 0", 8, 4, 2, {1, 5, 0, 0, 2, 6, 0, 1}, {6, 6, 0, 0, 5, 0, 0, 0}},
      {"delta", 8, 4, 3, {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0}},
      {"delta to the row's end", 8, 2, 2, {0, 2, 2, 0, 0, 0, 1, 3, 0, 1}, {3, 0, 0, 0}},
      {"end of picture leaves index 0", 8, 2, 2, {2, 4, 0, 1}, {0, 0, 4, 4}},
      {"no end marker after the last row's end", 8, 2, 2, {2, 4, 0, 0, 2, 5, 0, 0}, {5, 5, 4, 4}},
      {"no end marker, last row filled", 8, 2, 2, {2, 4, 0, 0, 2, 5}, {5, 5, 4, 4}},
      {"index past the colour table is black", 8, 1, 1, {1, 200, 0, 1}, {200}},
      {"run into the row's padding", 8, 3, 2, {4, 7, 0, 0, 1, 8, 0, 0}, {8, 0, 0, 7, 7, 7}},
      {"4 bits: absolute run into the padding", 4, 5, 1, {0, 8, 0x12, 0x34, 0x56, 0x78, 0, 1}, {1, 2, 3, 4, 5}},
      {"4 bits: a run alternates its nibbles", 4, 5, 1, {5, 0x12, 0, 1}, {1, 2, 1, 2, 1}},
      {"4 bits: absolute run and its pad", 4, 7, 1, {0, 5, 0x12, 0x34, 0x50, 0, 2, 0x66, 0, 1}, {1, 2, 3, 4, 5, 6, 6}},
      {"4 bits: absolute run, no pad", 4, 4, 1, {0, 3, 0x9A, 0xB0, 1, 0xC0, 0, 1}, {9, 10, 11, 12}},
      {"4 bits: delta and rows", 4, 3, 2, {0, 2, 1, 1, 1, 0x70, 0, 0, 0, 1}, {0, 7, 0, 0, 0, 0}},
      // Refused.
      {"run past the row's end", 8, 4, 1, {5, 1, 0, 1}, {}},
      {"run past the row's end after pixels", 8, 4, 1, {3, 1, 2, 1, 0, 1}, {}},
      {"absolute run past the row's end", 8, 4, 1, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}, {}},
      {"4 bits: run past the row's end", 4, 3, 1, {9, 0x11, 0, 1}, {}},
      {"run past the row's padding", 8, 3, 1, {5, 7, 0, 1}, {}},
      {"absolute run past the row's padding", 8, 6, 1, {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1}, {}},
      {"run past the last row", 8, 2, 1, {0, 0, 1, 1, 0, 1}, {}},
      {"delta past the row's end", 8, 4, 2, {0, 2, 5, 0, 0, 1}, {}},
      {"delta past the last row", 8, 4, 2, {0, 2, 0, 2, 0, 1}, {}},
      {"ends in an absolute run", 8, 4, 1, {0, 4, 1, 2}, {}},
      {"ends in a delta", 8, 4, 2, {0, 2, 1}, {}},
      {"ends with a row to go", 8, 2, 2, {2, 4, 0, 0}, {}},
      {"ends in a row", 8, 2, 1, {1, 4}, {}},
      {"no codes", 8, 1, 1, {}, {}},
  };
  const std::vector<uint32_t> colours = Colours(16);
  for (const CodedCase& c : cases) {
    vrl::TBitmapEx b;
    const std::string error = Loaded(RleBmpFile(c.w, c.h, c.bits, colours, c.codes), b);
    // An empty index list marks a refused case, so an accepted picture has to list its pixels even
    // if they are all 0.
    if (c.indices.empty()) {
      EXPECT_EQ(error, "Bitmap image is not valid") << c.what;
      continue;
    }
    ASSERT_EQ(error, "") << c.what;
    EXPECT_EQ(b.Width, c.w) << c.what;
    EXPECT_EQ(b.Height, c.h) << c.what;
    EXPECT_EQ(b.SourceBits, c.bits) << c.what;
    EXPECT_EQ(b.Pixels, Expected(c.indices, colours)) << c.what;
  }
}

// Whole pictures from the writer: odd widths, rows longer than one run,
// runs and absolute stretches mixed, with and without the end marker.
TEST(BmpRle, WrittenPicturesReadBack) {
  // A fixed seed: the standard defines the sequence of mt19937, so a failure comes back the same
  // on the next run.
  std::mt19937 rng(5);
  for (int bits : {8, 4}) {
    const std::vector<uint32_t> colours = Colours(bits == 8 ? 256 : 16);
    // A run holds at most 255 pixels, so the width of 300 forces a row to be split, and the widths
    // 1, 3 and 7 leave rows that need padding.
    for (auto [w, h] : {std::pair{1, 1}, {3, 5}, {7, 2}, {300, 3}, {64, 48}}) {
      std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
      // About a third of the pixels are random and the rest come in blocks of nine equal indices,
      // 1 for i = 9 to 17 for example. That gives the writer both repeats and stretches without
      // any.
      for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = rng() % 3 == 0 ? static_cast<uint8_t>(rng() % colours.size()) : static_cast<uint8_t>(i / 9 % 4);
      // At width 300 this row needs at least two runs, such as 255 and 45.
      for (int x = 0; x < w; ++x) indices[x] = 1;  // a top row of one colour: runs of at most 255
      for (bool end_marker : {true, false}) {
        vrl::TBitmapEx b;
        ASSERT_EQ(Loaded(EncodeRleBmp(indices, w, h, bits, colours, end_marker), b), "") << bits << " " << w;
        EXPECT_EQ(b.Pixels, Expected(indices, colours)) << bits << " " << w << "x" << h << " " << end_marker;
      }
    }
  }
}

TEST(BmpRle, RefusedHeaders) {
  const std::vector<uint32_t> colours = Colours(16);
  const std::vector<uint8_t> codes = {2, 1, 0, 0, 2, 1, 0, 1};
  // Run-length codes are defined only for bottom-up pictures, so a negative height must be
  // refused. The same codes with height 2 are accepted further down, which shows that the height
  // is the reason.
  std::vector<uint8_t> top_down = RleBmpFile(2, -2, 8, colours, codes);
  std::vector<uint8_t> rle8_at_4_bits = RleBmpFile(2, 2, 4, colours, codes);
  // Byte 30 is the low byte of the compression field, where 1 stands for 8-bit codes and 2 for
  // 4-bit codes. Each of the two files gets the value that belongs to the other depth.
  rle8_at_4_bits[30] = 1;
  std::vector<uint8_t> rle4_at_8_bits = RleBmpFile(2, 2, 8, colours, codes);
  rle4_at_8_bits[30] = 2;
  std::vector<uint8_t> short_colour_table = RleBmpFile(2, 2, 8, colours, {});
  // Ends the file after 15 of its 16 colours: 14 + 40 + 60 = 114 bytes.
  short_colour_table.resize(14 + 40 + 4 * 15);
  for (const auto& f : {top_down, rle8_at_4_bits, rle4_at_8_bits, short_colour_table}) {
    vrl::TBitmapEx b;
    EXPECT_EQ(Loaded(f, b), "Bitmap image is not valid");
  }
  // The same codes bottom-up are read.
  vrl::TBitmapEx b;
  EXPECT_EQ(Loaded(RleBmpFile(2, 2, 8, colours, codes), b), "");
  // Size bounds as for any picture, before the codes are read.
  vrl::TBitmapEx big;
  // 8192 x 8192 is 67,108,864 pixels from only two bytes of codes. The length of a coded file does
  // not bound its picture, so the limit has to look at the stated size.
  EXPECT_EQ(Loaded(RleBmpFile(8192, 8192, 8, colours, {0, 1}), big), "Picture is too large");
}

// ImageMagick writes a picture of 17 to 256 colours run-length coded (with
// a 124-byte header); its own uncompressed copy of the file holds the same
// pixels we read.
TEST(BmpRle, ImageMagickFilesMatchItsUncompressedCopy) {
  // A missing tool fails the test instead of skipping it, so the comparison cannot drop out
  // unnoticed.
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/convert")) << "ImageMagick is needed (scripts/install-deps.sh)";
  vrltest::TempDir dir;
  const std::string coded = dir / "pal.bmp", plain = dir / "plain.bmp";
  // "rose:" is a picture built into ImageMagick, 70x46, so no input file is needed. The plain copy
  // is made from the coded file, not from the rose again, so both hold the same reduced colours.
  // The && makes a failure of the first command show in the result.
  const std::string cmd = "/usr/bin/convert rose: -colors 100 '" + coded + "' && /usr/bin/convert '" + coded +
                          "' -type TrueColor BMP3:'" + plain + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string bytes;
  ASSERT_TRUE(vrl::ReadWholeFile(coded, bytes, 1 << 20));
  ASSERT_GT(bytes.size(), 30u);
  // Without this check, an ImageMagick that wrote plain pixels would let the test pass without
  // trying the run-length reader. The size assertion above makes byte 30 valid to read.
  EXPECT_EQ(bytes[30], 1) << "ImageMagick wrote no run-length coding";
  vrl::TBitmapEx a, b;
  a.LoadFromFile(coded);
  b.LoadFromFile(plain);
  EXPECT_EQ(a.SourceBits, 8);
  EXPECT_EQ(b.SourceBits, 24);
  ASSERT_EQ(a.Width, 70);
  ASSERT_EQ(a.Height, 46);
  // No tolerance is needed: both files are lossless and describe the same pixels, so every value
  // must agree.
  EXPECT_EQ(a.Pixels, b.Pixels);
}

}  // namespace
