// The image file loader: every loose picture (model sheets, custom
// backgrounds and console pictures, a map's brick palette) enters through
// TBitmapEx. It reads true-colour TGA itself, JPEG through libjpeg and BMP
// (uncompressed, bit fields, run-length coded at 8 and 4 bits) with its own
// reader; a missing file gives the "NO IMAGE" placeholder.
// The result is a 32-bit picture, top row first, pixels A8R8G8B8
// (0xAARRGGBB); pictures without alpha get full alpha.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrl {

// A picture that cannot be read raises this, with the loader's text
// ("TGA graphics is not in True-Color", "Mirrored TGA is not supported!"...).
class ImageLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The text of the error a picture above the limits below raises.
inline constexpr char kPictureTooLarge[] = "Picture is too large";

// Pictures larger than this (either side, or in total pixels) are refused
// before anything is allocated for them.
constexpr int kMaxImageSide = 8192;
constexpr int64_t kMaxImagePixels = 4ll << 20;
constexpr size_t kMaxImageFileSize = 64u << 20;

class TBitmapEx {
 public:
  int Width = 0, Height = 0;
  int SourceBits = 32;           // 24 or 32 (TGA depth), 24 for JPEG, BMP's depth
  std::vector<uint32_t> Pixels;  // Width x Height, top row first, 0xAARRGGBB
  uint8_t Placeholder = 0;

  // By extension: ".tga" (any case) TGA, ".jpg" / ".dat" JPEG, else BMP.
  // A missing file gives the placeholder. Raises ImageLoadError.
  void LoadFromFile(const std::string& path);
  // By content: "BM" BMP, FF D8 FF E0 JPEG, else TGA. Raises ImageLoadError.
  void LoadFromStream(const uint8_t* data, size_t size);
  // 64 x 64 orange cross-hatch with "NO IMAGE"; sets Placeholder to 1.
  void MakePlaceholder();

  void LoadTga(const uint8_t* data, size_t size);
  void LoadBmp(const uint8_t* data, size_t size);
  void LoadJpeg(const uint8_t* data, size_t size);

  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }

 private:
  void SetSize(int w, int h);
};

// Writers for the base data builder and the tests. Pixels are 0xAARRGGBB,
// top row first.
std::vector<uint8_t> EncodeTga(const std::vector<uint32_t>& pixels, int w, int h, bool with_alpha = true,
                               bool rle = false, bool top_down = true);
std::vector<uint8_t> EncodeBmp24(const std::vector<uint32_t>& pixels, int w, int h);

}  // namespace vrl
