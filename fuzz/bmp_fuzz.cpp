// BMP reader (a map's brick palette is one), then cut into brick patterns
// with the map's colour key.
#include <cstdint>

#include "common/byte_io.h"
#include "fuzz/fuzz_seeds.h"
#include "game/assets/agf_image.h"
#include "tests/assets/rle_bmp_writer.h"

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  std::vector<uint32_t> px(40 * 20);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  seeds.push_back(vrl::EncodeBmp24(px, 40, 20));
  vrl::ByteWriter p;  // 4-bit palette picture, top-down
  p.U8('B'), p.U8('M'), p.U32(0), p.U32(0), p.U32(14 + 40 + 64);
  p.U32(40), p.I32(5), p.I32(-3), p.U16(1), p.U16(4), p.U32(0), p.U32(0), p.I32(0), p.I32(0), p.U32(16), p.U32(0);
  for (int i = 0; i < 16; ++i) p.U8(i * 16), p.U8(255 - i * 16), p.U8(i * 8), p.U8(0);
  for (int r = 0; r < 3; ++r) p.U8(0x12), p.U8(0x34), p.U8(0x50), p.U8(0);
  seeds.push_back(p.Take());
  // Run-length coded, 8 and 4 bits a pixel: runs and absolute stretches
  // from the writer, then every escape by hand (delta, end of row, end of
  // the picture).
  std::vector<uint8_t> indices(33 * 17);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i % 7 < 4 ? i / 7 % 16 : i * 5 % 16);
  std::vector<uint32_t> colours(16);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint32_t>(i * 0x0F1E2Du);
  for (int bits : {8, 4}) seeds.push_back(vrltest::EncodeRleBmp(indices, 33, 17, bits, colours));
  seeds.push_back(vrltest::RleBmpFile(6, 4, 8, colours, {3, 1, 0, 2, 0, 1, 0, 3, 4, 5, 6, 0, 0, 0, 2, 9, 0, 1}));
  seeds.push_back(vrltest::RleBmpFile(6, 4, 4, colours, {3, 0x12, 0, 2, 0, 1, 0, 3, 0x45, 0x60, 0, 0, 0, 1}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    vrl::TBitmapEx b;
    b.LoadBmp(data, size);
    vrl::TAGFImage img;
    if (img.LoadFromBitmap(b, 32, 16, 256, 256, 25) == 0) img.SetColorKey(0x00FF00);
  } catch (const vrl::ImageLoadError&) {
  }
  return 0;
}
