#include "game/assets/bmp_rle.h"

#include "common/byte_io.h"

namespace vrl {

bool DecodeBmpRle(const uint8_t* data, size_t size, int bits, int width, int height, std::vector<uint8_t>& indices) {
  indices.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  ByteReader r(data, size);
  // The position: x in the row, y in rows from the bottom. Codes only move
  // it forward, so every pixel is written at most once.
  int x = 0, y = 0;
  // A stored row is as long as an uncompressed one, padded to 32 bits;
  // codes may fill the padding (common writers code the padded row), whose
  // pixels are dropped.
  const int stored_width = (width * bits + 31) / 32 * 32 / bits;
  auto put = [&](int at, uint8_t v) {
    if (at < width)
      indices[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(at)] = v;
  };
  auto fits = [&](int count) { return y < height && count <= stored_width - x; };
  while (r.Remaining() >= 2) {
    const uint8_t count = r.U8(), value = r.U8();
    if (count > 0) {  // a run of one pixel value (at 4 bits: two, in turn)
      if (!fits(count)) return false;
      for (int i = 0; i < count; ++i) put(x + i, bits == 8 ? value : (i & 1) ? (value & 15) : (value >> 4));
      x += count;
    } else if (value == 0) {  // end of the row
      if (y < height) ++y;
      x = 0;
    } else if (value == 1) {  // end of the picture
      return true;
    } else if (value == 2) {  // delta: right and up
      const uint8_t dx = r.U8(), dy = r.U8();
      if (r.Failed() || y >= height || dx > stored_width - x || dy >= height - y) return false;
      x += dx;
      y += dy;
    } else {  // `value` pixels stored as they are
      const size_t bytes = bits == 8 ? value : (value + 1u) / 2;
      if (!fits(value) || r.Remaining() < bytes) return false;
      const uint8_t* p = data + r.Pos();
      for (int i = 0; i < value; ++i) put(x + i, bits == 8 ? p[i] : (i & 1) ? (p[i / 2] & 15) : (p[i / 2] >> 4));
      x += value;
      // The pad byte after an odd count, unless the data ends there.
      const size_t pad = bytes % 2 == 1 && r.Remaining() > bytes ? 1 : 0;
      r.Skip(bytes + pad);
    }
  }
  // The data ended without the end marker: whole only when no row is left.
  return y >= height || (y == height - 1 && x >= width);
}

}  // namespace vrl
