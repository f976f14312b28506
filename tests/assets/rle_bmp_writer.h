// Writes run-length-coded BMP files for the tests (8 bits a pixel: codes of
// compression 1; 4 bits: compression 2), from colour indices given top row
// first: runs of three or more equal pixels become coded runs, the rest
// absolute runs (or single-pixel runs where fewer than three are left).
#pragma once
#include <cstdint>
#include <vector>

#include "common/byte_io.h"

namespace vrltest {

// The file around a stream of codes: a 40-byte header and the colour
// table (0xRRGGBB). A negative height marks the rows as stored top-down.
inline std::vector<uint8_t> RleBmpFile(int w, int h, int bits, const std::vector<uint32_t>& colours,
                                       const std::vector<uint8_t>& codes) {
  const uint32_t offset = 14 + 40 + 4 * static_cast<uint32_t>(colours.size());
  vrl::ByteWriter b;
  b.U8('B'), b.U8('M'), b.U32(offset + static_cast<uint32_t>(codes.size())), b.U32(0), b.U32(offset);
  b.U32(40), b.I32(w), b.I32(h), b.U16(1), b.U16(static_cast<uint16_t>(bits)), b.U32(bits == 8 ? 1 : 2);
  b.U32(static_cast<uint32_t>(codes.size())), b.I32(2835), b.I32(2835), b.U32(static_cast<uint32_t>(colours.size()));
  b.U32(0);
  for (uint32_t c : colours) b.U8(c & 255), b.U8((c >> 8) & 255), b.U8((c >> 16) & 255), b.U8(0);
  b.Bytes(codes.data(), codes.size());
  return b.Take();
}

// The codes of a picture, bottom row first, each row ended by 0 0 and the
// picture by 0 1 (without it with `end_marker` false).
inline std::vector<uint8_t> RleCodes(const std::vector<uint8_t>& indices, int w, int h, int bits,
                                     bool end_marker = true) {
  std::vector<uint8_t> out;
  const auto equal_run = [&](const uint8_t* row, int x) {
    int n = 1;
    while (x + n < w && n < 255 && row[x + n] == row[x]) ++n;
    return n;
  };
  for (int y = h - 1; y >= 0; --y) {
    const uint8_t* row = indices.data() + static_cast<size_t>(y) * w;
    int x = 0;
    while (x < w) {
      const int run = equal_run(row, x);
      int plain = 0;  // pixels before the next run of three
      while (run < 3 && x + plain < w && plain < 255 && equal_run(row, x + plain) < 3) ++plain;
      if (run >= 3 || plain < 3) {
        out.push_back(static_cast<uint8_t>(run));
        out.push_back(bits == 8 ? row[x] : static_cast<uint8_t>(row[x] << 4 | row[x]));
        x += run;
        continue;
      }
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(plain));
      size_t bytes = 0;
      for (int i = 0; i < plain; ++i) {
        if (bits == 8) out.push_back(row[x + i]), ++bytes;
        else if (i % 2 == 0) out.push_back(static_cast<uint8_t>(row[x + i] << 4)), ++bytes;
        else out.back() |= row[x + i];
      }
      if (bytes % 2 == 1) out.push_back(0);
      x += plain;
    }
    if (y > 0 || !end_marker) out.push_back(0), out.push_back(0);
  }
  if (end_marker) out.push_back(0), out.push_back(1);
  return out;
}

inline std::vector<uint8_t> EncodeRleBmp(const std::vector<uint8_t>& indices, int w, int h, int bits,
                                         const std::vector<uint32_t>& colours, bool end_marker = true) {
  return RleBmpFile(w, h, bits, colours, RleCodes(indices, w, h, bits, end_marker));
}

}  // namespace vrltest
