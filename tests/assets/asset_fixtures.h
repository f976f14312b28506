// Small fixtures for the asset tests, all built in code: AGFX records,
// archives written with our writer, pictures encoded by the test.
#pragma once
#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/byte_io.h"
#include "common/file_paths.h"
#include "game/assets/vtdb.h"

namespace vrltest {

// Pixel of a test picture: distinct per position, full alpha unless given.
inline uint32_t TestPixel(int x, int y, uint32_t alpha = 0xFF) {
  // The value is 0xAARRGGBB and each channel is masked to a byte, so large coordinates wrap
  // around. Position (2, 3) gives red 14, green 39 and blue 5: 0xFF0E2705.
  return alpha << 24 | static_cast<uint32_t>((x * 7) & 255) << 16 | static_cast<uint32_t>((y * 13) & 255) << 8 |
         static_cast<uint32_t>((x + y) & 255);
}

inline std::vector<uint32_t> TestPicture(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = TestPixel(x, y);
  return px;
}

// Lays out a header of the four magic bytes and five 32-bit numbers, 24 bytes in all, then th rows
// of tw texels for each of `count` textures. `pixel` receives texture index, x and y. Without it
// texture t holds the test picture moved t columns, so that textures mixed up with each other show
// as a difference.
inline std::vector<uint8_t> MakeAgfx(int tw, int th, int pw, int ph, int count,
                                     const std::function<uint32_t(int, int, int)>& pixel = nullptr) {
  vrl::ByteWriter w;
  w.Bytes("AGFX", 4);
  w.I32(tw);
  w.I32(th);
  w.I32(pw);
  w.I32(ph);
  w.I32(count);
  for (int t = 0; t < count; ++t)
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) w.U32(pixel ? pixel(t, x, y) : TestPixel(x + t, y));
  return w.Take();
}

inline std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& v) {
  return vrl::WriteWholeFile(path, AsString(v));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string s;
  // The result of the read is not passed on, so a caller that needs the file checks the size of
  // what comes back before touching its bytes.
  vrl::ReadWholeFile(path, s, 1u << 30);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Only fills in the settings; the caller still has to call Open and check its result.
inline vrl::TVTDb ReaderFor(const std::string& path, uint32_t signature = vrl::kVtdbSignature) {
  vrl::TVTDb db;
  db.FileName = path;
  db.OpenMode = vrl::TOpenModes::opReadOnly;
  db.Signature = signature;
  return db;
}

// Font archive: glyph picture of `count` cells of cw x ch and size data.
inline std::vector<uint8_t> MakeFontArchive(int first, const std::vector<std::pair<int, int>>& sizes, int cw = 8,
                                            int ch = 10) {
  const int count = static_cast<int>(sizes.size());
  // Rounds up to whole rows of 16 cells: 17 sizes need (17 + 15) / 16 = 2 rows. An empty list
  // gives 0 rows, which the picture below raises to one so that it keeps a height.
  const int cols = 16, rows = (count + cols - 1) / cols;
  vrl::VtdbWriter w(vrl::kAfnxSignature);
  w.AddRecord("font", MakeAgfx(cols * cw, std::max(rows, 1) * ch, cw, ch, 1));
  vrl::ByteWriter s;
  s.I32(count);
  s.I32(first);
  s.I32(0);
  for (auto [wd, ht] : sizes) {
    s.I32(wd);
    s.I32(ht);
  }
  w.AddRecord("sizedata", s.Data());
  return w.Build();
}

// JPEG encoded with libjpeg in the test.
inline std::vector<uint8_t> EncodeJpeg(const std::vector<uint32_t>& px, int w, int h, bool jfif = true,
                                       bool progressive = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager must be in place before jpeg_create_compress, which may already report
  // through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the memory itself and enlarges it as needed. The final
  // address and size are stored by jpeg_finish_compress, so they are read only after that.
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. Quality, progression and
  // the JFIF flag come afterwards, or the defaults would overwrite them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  c.write_JFIF_header = jfif ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(w * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x) {
      uint32_t p = px[c.next_scanline * w + x];
      row[x * 3] = (p >> 16) & 255, row[x * 3 + 1] = (p >> 8) & 255, row[x * 3 + 2] = p & 255;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  // jpeg_destroy_compress leaves the output buffer to the caller, so it is freed here once `out`
  // holds a copy.
  free(mem);
  return out;
}

inline std::vector<uint8_t> TestJpeg(int w, int h) { return EncodeJpeg(TestPicture(w, h), w, h); }

}  // namespace vrltest
