// TAGFImage: a picture made of one or more textures of one size and one
// texture format, cut into a grid of equal patterns (sprite frames, tiles,
// glyphs). Images keep their texels in memory as 32-bit A8R8G8B8 values
// (0xAARRGGBB) already reduced to the precision of their texture format, so
// the renderer uploads them as they are; Format says what the texture is.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/assets/bitmap_ex.h"

namespace vrl {

class TVTDb;

// Texture formats (Direct3D numbering) the images know.
enum TextureFormat : int32_t {
  FMT_A8R8G8B8 = 21,
  FMT_X8R8G8B8 = 22,
  FMT_R5G6B5 = 23,
  FMT_X1R5G5B5 = 24,
  FMT_A1R5G5B5 = 25,
  FMT_A4R4G4B4 = 26,
  FMT_R3G3B2 = 27,
  FMT_A8R3G3B2 = 29,
  FMT_X4R4G4B4 = 30,
};

bool IsAgfxFormat(int32_t format);  // 21..27, 29
bool IsFileFormat(int32_t format);  // 21..27, 29, 30
// One source pixel as a texture of `format` holds it (channels reduced to
// the format's bits and widened back; no alpha channel gives full alpha).
uint32_t ConvertTexel(int32_t format, uint32_t argb);
void ConvertRow(int32_t format, const uint32_t* src, uint32_t* dst, int count);

// Ceiling for the texels of one image (all its textures together).
constexpr int64_t kMaxImageTexels = 16ll << 20;
constexpr int kMaxTextureSide = 8192;

// Texture coordinates of a pattern or rectangle, vertex order
// (uLeft, vTop), (uRight, vTop), (uLeft, vBottom), (uRight, vBottom).
struct TexCoords {
  int texture = 0;
  float u[4] = {0, 0, 0, 0};
  float v[4] = {0, 0, 0, 0};
};

class TAGFImage {
 public:
  uint8_t Initialized = 0;
  int32_t PatternWidth = 0, PatternHeight = 0;
  int32_t TextureWidth = 0, TextureHeight = 0;
  int32_t PatternCount = 0;
  int32_t PatternColumns = 0, PatternRows = 0;
  int32_t PatternsPerTexture = 0;
  int32_t TextureCount = 0;
  int32_t Format = 0;
  // The textures' texels, TextureWidth x TextureHeight each, top row first.
  std::vector<std::vector<uint32_t>> Textures;
  // Increases with every load and release, so the renderer knows when its
  // uploaded copy is stale.
  uint32_t Generation = 0;
  // 1 once the texels were given up after the renderer took its copy: the
  // picture stays initialised (sizes, patterns) but holds no texels.
  uint8_t TexelsReleased = 0;
  // 1 while the picture is only described (DescribeFromArchive): sizes and
  // patterns are set, the texels are still in the archive record.
  uint8_t TexelsPending = 0;

  int Initialize(int32_t texture_width, int32_t texture_height, int32_t texture_count, int32_t pattern_width,
                 int32_t pattern_height, int32_t format);
  // Converts TextureHeight rows of TextureWidth source pixels (little-endian
  // A8R8G8B8 bytes at `pos`) into texture `index`; advances `pos`.
  int UploadTexture(const uint8_t*& pos, const uint8_t* end, int index);
  int LoadFromAGF(const uint8_t* record, size_t size, int32_t format);
  int LoadFromArchive(const TVTDb& archive, int32_t format, const std::string& record_name);
  // Sets sizes and patterns from the record's header alone, as
  // LoadFromArchive would, and leaves the texels in the record (a picture
  // nobody looks at, on the null back end, is never decoded). The header
  // gets LoadFromAGF's checks; the record's CRC is checked when the texels
  // are loaded.
  int DescribeFromArchive(std::shared_ptr<const TVTDb> archive, int32_t format, const std::string& record_name);
  // Decodes a described picture's texels from its record, with every check
  // of LoadFromArchive. A record that fails now (or no longer matches its
  // description) is refused as it would have been at the load: the picture
  // is finalized. 0 when the texels are there (or none were pending).
  int LoadPendingTexels();
  // Cuts a picture into patterns; size arguments of 0 take the picture's.
  // Loader errors raise ImageLoadError.
  int LoadFromFile(const std::string& path, int32_t pattern_width, int32_t pattern_height, int32_t texture_width,
                   int32_t texture_height, int32_t format);
  int LoadFromStream(const uint8_t* data, size_t size, int32_t pattern_width, int32_t pattern_height,
                     int32_t texture_width, int32_t texture_height, int32_t format);
  int LoadFromBitmap(const TBitmapEx& bmp, int32_t pattern_width, int32_t pattern_height, int32_t texture_width,
                     int32_t texture_height, int32_t format);
  // One pattern holding the whole picture on a power-of-two texture.
  int LoadWholeFromFile(const std::string& path, int32_t format);
  int LoadWholeFromBitmap(const TBitmapEx& bmp, int32_t format);
  // colour: a Windows colour value (red in the low byte). Format 25 only.
  // A colour key needs the texels: -3 once they were released.
  int SetColorKey(uint32_t colour);
  int Finalize();
  // Frees the texels and keeps everything else (the renderer's copy is the
  // one drawn). Not a new load: Generation stays.
  void ReleaseTexels();

  bool PatternCoords(int pattern, bool mirror, bool flip, TexCoords& out) const;
  bool RectCoords(int texture, float x, float y, float width, float height, bool mirror, bool flip,
                  TexCoords& out) const;
  // Where pattern n lies: texture index and top-left texel.
  bool PatternPlace(int pattern, int& texture, int& x, int& y) const;
  // The texel of pattern n at (x, y) inside the pattern (tests, tools).
  uint32_t PatternTexel(int pattern, int x, int y) const;

 private:
  // Sets the sizes and the pattern grid; Initialize's checks.
  int SetGrid(int32_t texture_width, int32_t texture_height, int32_t texture_count, int32_t pattern_width,
              int32_t pattern_height, int32_t format);

  // Where a described picture's texels are.
  std::shared_ptr<const TVTDb> pending_archive_;
  std::string pending_record_;
};

}  // namespace vrl
