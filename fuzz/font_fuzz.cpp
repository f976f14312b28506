// Bitmap fonts: the bytes are a font file (held in memory); when it loads,
// its measurement and layout run over every character code. It is also
// described (its glyph picture's texels left in the file), then its texels
// loaded.
#include <cstdint>
#include <string>

#include "common/byte_io.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/memory_file.h"
#include "game/assets/power_font.h"
#include "game/assets/vtdb.h"

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  for (uint32_t coding : {vrl::kCodingStored, vrl::kCodingBzip2}) {
    vrl::ByteWriter img;
    img.Bytes("AGFX", 4);
    img.I32(32), img.I32(8), img.I32(4), img.I32(4), img.I32(1);
    for (int i = 0; i < 32 * 8; ++i) img.U32(i % 3 ? 0xFFFFFFFFu : 0);
    vrl::ByteWriter sizes;
    sizes.I32(16), sizes.I32(65), sizes.I32(0);
    for (int i = 0; i < 16; ++i) sizes.I32(1 + i % 4), sizes.I32(4);
    vrl::VtdbWriter w(vrl::kAfnxSignature);
    w.AddRecord("font", img.Data(), coding);
    w.AddRecord("sizedata", sizes.Data(), coding);
    seeds.push_back(w.Build());
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t first, reserved;
  std::vector<int32_t> widths, heights;
  vrl::ParseFontSizeData(data, size, first, reserved, widths, heights);
  static vrlfuzz::MemoryFile file;
  file.Set(data, size);
  vrl::TPowerFont described;
  if (described.DescribeFromFile(file.Path(), 21)) described.Image.LoadPendingTexels();
  vrl::TPowerFont font;
  if (!font.LoadFromFile(file.Path(), 21)) return 0;
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  font.TextWidth(all);
  font.TextHeight(all);
  font.Scale = 384;
  font.LayoutColorText("#$FF00FFab" + all, 0, 0, 0xFFFFFFFF, [](const vrl::PlacedGlyph&) {});
  return 0;
}
