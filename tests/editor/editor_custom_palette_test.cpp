// The custom brick palette in the editor: pictures taken or refused (the
// palette then as it was), the picture exported byte for byte, and a
// palette saved with its map and opened again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/byte_io.h"
#include "common/file_paths.h"
#include "editor/custom_palette.h"
#include "editor/editor_state.h"
#include "editor/map_io.h"
#include "game/assets/bitmap_ex.h"
#include "tests/assets/rle_bmp_writer.h"
#include "tests/common/test_dir.h"

namespace {

using vrl::editor::EditorState;

// Each pixel gets a colour worked out from its index and the seed, so the picture has no plain
// areas and another seed gives other bytes. With seed 1 the first pixel is 2654435761 (0x9E3779B1)
// shifted right by 8, 0x9E3779, under a top byte of 0xFF.
std::vector<uint8_t> Sheet(int w, int h, uint32_t seed = 1) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>((i + seed) * 2654435761u >> 8);
  return vrl::EncodeBmp24(px, w, h);
}

// A BMP head that claims a size and depth, with `pixels` bytes after it.
std::vector<uint8_t> Claimed(int w, int h, int bpp, size_t pixels) {
  // The file header takes 14 bytes and the info header 40, which is why the pixels are said to
  // start at 54. The file size field stays 0.
  vrl::ByteWriter b;
  b.U8('B'), b.U8('M'), b.U32(0), b.U32(0), b.U32(54);
  b.U32(40), b.I32(w), b.I32(h), b.U16(1), b.U16(static_cast<uint16_t>(bpp)), b.U32(0), b.U32(0), b.I32(0), b.I32(0),
      b.U32(0), b.U32(0);
  std::vector<uint8_t> out = b.Take();
  // The pixel bytes are counted apart from the claimed size, so the two can disagree: 64 x 32 at
  // 24 bits needs 6144 bytes, and the "cut short" case appends 100.
  out.resize(out.size() + pixels, 0x55);
  return out;
}

// A run-length-coded sheet (8 or 4 bits a pixel); `cut` ends its codes
// that many bytes early.
std::vector<uint8_t> RleSheet(int w, int h, int bits, size_t cut = 0) {
  std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
  // i / 5 gives runs of five equal indices for the coder to pack, and i / w shifts the pattern
  // from row to row. At width 64, pixel 0 has index 0 and pixel 64 has 12 + 1 = 13. The modulo
  // keeps each index inside the colour table built below.
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<uint8_t>((i / 5 + i / w) % (bits == 8 ? 200 : 16));
  std::vector<uint32_t> colours(bits == 8 ? 200 : 16);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint32_t>(i * 0x010305u);
  std::vector<uint8_t> file = vrltest::EncodeRleBmp(indices, w, h, bits, colours);
  // The headers stay whole and the codes run out early. The cut must not exceed the file's size,
  // as the subtraction is unsigned.
  file.resize(file.size() - cut);
  return file;
}

// Gives the tests a state that already holds a palette, so a refusal can be told from a palette
// that was never set. The check is an EXPECT because ASSERT macros can't be used in a function
// that returns a value.
EditorState WithPalette() {
  EditorState s;
  std::string message;
  EXPECT_TRUE(vrl::editor::LoadPaletteBytes(s, Sheet(64, 32), "first.bmp", message)) << message;
  return s;
}

// Both sides are tried at the limit: 256 x 256 is taken, while 100 x 257 is refused for its height
// alone. The 9000 wide picture brings all its 54000 pixel bytes, so its size is the reason and not
// missing data. The last row is no bitmap at all, yet must get the "too large" message: the byte
// cap is tested before the contents.
TEST(EditorCustomPalette, PicturesUpTo256PixelsAreTakenAndOthersRefused) {
  const std::string too_large = vrl::editor::kPaletteTooLarge;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string refusal;  // empty: taken; else the start of the message
  } cases[] = {
      {"256 x 256", Sheet(256, 256), ""},
      {"32 x 16", Sheet(32, 16), ""},
      {"run-length coded, 8 bits", RleSheet(64, 32, 8), ""},
      {"run-length coded, 4 bits", RleSheet(33, 16, 4), ""},
      {"run-length coded, cut short", RleSheet(64, 32, 8, 60), "Can't use this bitmap\n"},
      {"300 x 100", Sheet(300, 100), too_large},
      {"100 x 257", Sheet(100, 257), too_large},
      {"9000 wide", Claimed(9000, 2, 24, 9000 * 3 * 2), too_large},
      {"depth 7", Claimed(64, 32, 7, 64 * 32), "Can't use this bitmap\n"},
      {"pixels cut short", Claimed(64, 32, 24, 100), "Can't use this bitmap\n"},
      {"no BMP", std::vector<uint8_t>(200, 'x'), "Can't use this bitmap\n"},
      {"empty", {}, "Can't use this bitmap\n"},
      {"beyond the byte cap", std::vector<uint8_t>(vrl::kMaxPaletteBytes + 1, 'B'), too_large},
  };
  for (const auto& c : cases) {
    // A new state for each row keeps a picture taken in one row from becoming the "before" of the
    // next.
    EditorState s = WithPalette();
    const std::vector<uint8_t> before = s.EdPaletteData;
    std::string message;
    const bool taken = vrl::editor::LoadPaletteBytes(s, c.bytes, "new.bmp", message);
    EXPECT_EQ(taken, c.refusal.empty()) << c.what << ": " << message;
    // True on both paths: a taken picture is a custom palette, and after a refusal the first one
    // is still in use.
    EXPECT_EQ(s.EdCustomPalette, 1) << c.what;
    if (taken) {
      // The file's own bytes are kept, not a decoded picture, so a run-length-coded sheet stays
      // coded.
      EXPECT_EQ(s.EdPaletteData, c.bytes) << c.what;
      EXPECT_EQ(s.EdPaletteFileName, "new.bmp") << c.what;
    } else {
      // rfind from position 0 finds the text only at the very start, which makes this a prefix
      // check.
      EXPECT_EQ(message.rfind(c.refusal, 0), 0u) << c.what << ": " << message;
      // The heading alone is not enough: a message that starts with "Can't use this bitmap" has to
      // go on and give a reason after the line break.
      EXPECT_GT(message.size(), std::string("Can't use this bitmap\n").size()) << c.what;
      EXPECT_EQ(s.EdPaletteData, before) << c.what;
      EXPECT_EQ(s.EdPaletteFileName, "first.bmp") << c.what;
    }
  }
}

TEST(EditorCustomPalette, FilesAreReadAndExportedWhole) {
  vrltest::TempDir dir;
  const std::vector<uint8_t> sheet = Sheet(128, 64, 7);
  ASSERT_TRUE(vrl::WriteWholeFile(dir / "tiles.bmp", std::string(sheet.begin(), sheet.end())));
  EditorState s;
  std::string message;
  EXPECT_FALSE(vrl::editor::ExportPalette(s, dir / "none.bmp")) << "no palette to export";
  // A missing file has to leave the state without a palette, which the check of EdCustomPalette
  // below confirms.
  EXPECT_FALSE(vrl::editor::LoadPaletteFile(s, dir / "missing.bmp", message));
  EXPECT_EQ(message, dir / "missing.bmp" + " not found.");
  EXPECT_EQ(s.EdCustomPalette, 0);
  ASSERT_TRUE(vrl::editor::LoadPaletteFile(s, dir / "tiles.bmp", message)) << message;
  EXPECT_EQ(s.EdPaletteData, sheet);
  // The name kept is the whole path passed in, not just the last part of it.
  EXPECT_EQ(s.EdPaletteFileName, dir / "tiles.bmp");

  ASSERT_TRUE(vrl::editor::ExportPalette(s, dir / "out.bmp"));
  std::string written;
  // The limit of 1 MiB is ample: 128 x 64 pixels of 3 bytes make 24576, plus the headers.
  ASSERT_TRUE(vrl::ReadWholeFile(dir / "out.bmp", written, 1 << 20));
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), sheet);
  // Export does not create folders; a path through one that doesn't exist fails.
  EXPECT_FALSE(vrl::editor::ExportPalette(s, dir / "no/such/folder/out.bmp"));

  // Clearing has to reset the flag, the bytes and the name together, since they describe one
  // palette.
  vrl::editor::ClearPalette(s);
  EXPECT_EQ(s.EdCustomPalette, 0);
  EXPECT_TRUE(s.EdPaletteData.empty());
  EXPECT_TRUE(s.EdPaletteFileName.empty());
}

TEST(EditorCustomPalette, APaletteTravelsWithItsMap) {
  EditorState s = WithPalette();
  s.EdTransparent = 1;
  s.EdTransColor = 0x00FF00FF;
  std::vector<uint8_t> bytes;
  std::string message;
  ASSERT_TRUE(vrl::editor::BuildMapFile(s, bytes, message)) << message;
  // The second state starts empty, so what is found in it afterwards can only have come from the
  // map's bytes.
  EditorState opened;
  ASSERT_TRUE(vrl::editor::OpenMapBytes(opened, bytes.data(), bytes.size(), "p.mapa", message)) << message;
  EXPECT_EQ(opened.EdCustomPalette, 1);
  EXPECT_EQ(opened.EdPaletteData, s.EdPaletteData);
  EXPECT_EQ(opened.EdTransparent, 1);
  EXPECT_EQ(opened.EdTransColor, 0x00FF00FF);
}

// The sample the palette dialog's "?" points to ships beside the editor and
// is a palette the editor takes: every one of the 128 wall tiles.
TEST(EditorCustomPalette, TheShippedSampleIsAWholePalette) {
  const std::string sample = std::string(VRL_BINARY_DIR) + "/editor/sample_brickpalette.bmp";
  EditorState s;
  std::string message;
  ASSERT_TRUE(vrl::editor::LoadPaletteFile(s, sample, message)) << message;
  EXPECT_EQ(s.EdCustomPalette, 1);
  vrl::TBitmapEx picture;
  // The picture is decoded a second time here because the state keeps only the file's bytes, and
  // the tiles have to be looked at pixel by pixel.
  picture.LoadFromFile(sample);
  EXPECT_EQ(picture.Width, vrl::editor::kMaxPaletteSide);
  EXPECT_EQ(picture.Height, vrl::editor::kMaxPaletteSide);
  // No tile is left blank.
  for (int tile = 0; tile < 128; ++tile) {
    // Tiles lie in 16 rows of 8, each 32 x 16 pixels, which fills 256 x 256. Tile 13 is column 5
    // of row 1, so it starts at (160, 16).
    const int x0 = tile % 8 * 32, y0 = tile / 8 * 16;
    // One pixel that isn't black is enough, and both loops stop there. The mask drops the top
    // byte, which would otherwise make a black pixel with alpha count as drawn.
    bool drawn = false;
    for (int y = y0; y < y0 + 16 && !drawn; ++y)
      for (int x = x0; x < x0 + 32 && !drawn; ++x) drawn = (picture.At(x, y) & 0xFFFFFF) != 0;
    EXPECT_TRUE(drawn) << "tile " << tile;
  }
}

}  // namespace
