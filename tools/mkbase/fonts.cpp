// Bitmap fonts rasterised from DejaVu: glyphs 32..255 (Windows-1252), 16
// cells a row, white coverage with a soft shadow so text reads on any
// background; the renderer tints them.
#include <algorithm>

#include "common/byte_io.h"
#include "game/assets/vtdb.h"
#include "tools/mkbase/mkbase.h"
#include "tools/mkbase/sheet.h"

namespace mkbase {

const std::vector<FontSpec>& FontSpecs() {
  static const std::vector<FontSpec> kSpecs = {
      {"verdana10.fnt", "DejaVuSans.ttf", 12, 15},  {"verdana8b.fnt", "DejaVuSans-Bold.ttf", 10, 12},
      {"verdana7.fnt", "DejaVuSans.ttf", 9, 11},    {"verdana7ss.fnt", "DejaVuSansCondensed.ttf", 9, 11},
      {"vag12.fnt", "DejaVuSans-Bold.ttf", 13, 17}, {"verdana8.fnt", "DejaVuSans.ttf", 11, 14},
      {"vag14.fnt", "DejaVuSans-Bold.ttf", 17, 21},
  };
  return kSpecs;
}

std::vector<uint8_t> BuildFont(const FontSpec& font) {
  FontFace face(DejaVuPath(font.face), font.pixels);
  const int first = 32, count = 224;
  std::vector<FontFace::Glyph> glyphs(count);
  int cell_w = 1;
  for (int i = 0; i < count; ++i) {
    uint32_t cp = Cp1252ToUnicode(static_cast<uint8_t>(first + i));
    if (cp) glyphs[i] = face.Render(cp);
    cell_w = std::max(cell_w, glyphs[i].advance + 1);
  }
  // Cell height: ascent + descent, kept within the row step it must fit.
  int cell_h = std::min(face.Ascender() + face.Descender(), font.max_height);
  // When the row step cuts the cell, keep the descenders (the underscore
  // above all) and give up the top of the tallest accents instead.
  int baseline = std::min(face.Ascender(), std::max(cell_h - face.Descender(), (cell_h * 2) / 3));
  Canvas c(16 * cell_w, (count / 16) * cell_h);
  for (int i = 0; i < count; ++i) {
    const FontFace::Glyph& g = glyphs[i];
    c.SetCell((i % 16) * cell_w, (i / 16) * cell_h, cell_w, cell_h);
    for (int pass = 0; pass < 2; ++pass) {
      Col col = pass == 0 ? Hex(0x000000, 0.55f) : Hex(0xFFFFFF);
      int off = pass == 0 ? 1 : 0;
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
          uint8_t cov = g.coverage[y * g.width + x];
          if (cov) c.BlendCell(g.left + x + off, baseline - g.top + y + off, col, cov / 255.0f);
        }
    }
  }
  vrl::ByteWriter sizes;
  sizes.I32(count);
  sizes.I32(first);
  sizes.I32(0);
  for (int i = 0; i < count; ++i) {
    sizes.I32(glyphs[i].advance);
    sizes.I32(cell_h);
  }
  vrl::VtdbWriter w(vrl::kAfnxSignature);
  w.AddRecord("font", AgfxRecord(c, cell_w, cell_h));
  w.AddRecord("sizedata", sizes.Data());
  return w.Build();
}

}  // namespace mkbase
