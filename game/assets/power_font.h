// Bitmap fonts: an "AFNX" archive holding the glyph picture ("font", glyph i
// is pattern i) and the glyph sizes ("sizedata"). TPowerFont measures and
// lays out text; the renderer draws the glyphs the layout hands it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/assets/agf_image.h"

namespace vrl {

// Fonts hold at most this many glyphs (a byte-coded text has 256 codes).
constexpr int kMaxFontGlyphs = 256;

// One glyph placed by the layout: pattern of the glyph picture, pen
// position, colour (0xAARRGGBB) and drawing scale in 1/256 units.
struct PlacedGlyph {
  int pattern;
  int x, y;
  uint32_t colour;
  int scale;
};

struct ClipRect {
  int left = 0, top = 0, right = 640, bottom = 480;
};

class TPowerFont {
 public:
  TAGFImage Image;
  int32_t PatternWidth = 0, PatternHeight = 0;
  int32_t FirstChar = 0;
  int32_t Reserved = 0;
  int32_t GlyphCount = 0;
  std::vector<int32_t> Widths, Heights;
  int32_t Scale = 256;
  uint8_t Loaded = 0;

  // False when already loaded or when the file, its "font" or its
  // "sizedata" record cannot be read; a refused file changes nothing, and
  // `why` (when given) says what was wrong.
  bool LoadFromFile(const std::string& path, int32_t format, std::string* why = nullptr);
  // The same with the glyph picture only described (its texels stay in the
  // file until Image.LoadPendingTexels): the metrics are all there.
  bool DescribeFromFile(const std::string& path, int32_t format, std::string* why = nullptr);
  // Gives the previous Loaded state.
  uint8_t Finalize();

  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;
  // Alignment 1 left/top, 2 right/bottom, 3 centre, other: unchanged;
  // (ox, oy) is the renderer's drawing offset.
  void AlignPosition(std::string_view text, int& x, int& y, int halign, int valign, const ClipRect& clip, int ox = 0,
                     int oy = 0) const;

  // The glyphs TextOut draws, in order; false when nothing can be drawn.
  bool LayoutText(std::string_view text, int x, int y, uint32_t colour,
                  const std::function<void(const PlacedGlyph&)>& put) const;
  // The same with "#$RRGGBB" colour escapes.
  bool LayoutColorText(std::string_view text, int x, int y, uint32_t colour,
                       const std::function<void(const PlacedGlyph&)>& put) const;

 private:
  bool Load(const std::string& path, int32_t format, bool texels, std::string* why);
  int GlyphIndex(unsigned char c) const;
};

// Parses a "sizedata" record; false for a damaged one.
bool ParseFontSizeData(const uint8_t* data, size_t size, int32_t& first, int32_t& reserved,
                       std::vector<int32_t>& widths, std::vector<int32_t>& heights);

}  // namespace vrl
