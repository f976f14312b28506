// TGA reader, then the picture cut into patterns as a model sheet is.
#include <cstdint>

#include "fuzz/fuzz_seeds.h"
#include "game/assets/agf_image.h"

// Loads the input as a TGA and cuts it into an image, taking ImageLoadError as a normal refusal;
// any other exception escapes.
extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  std::vector<uint32_t> px(12 * 6);
  // Pixels 0, 5, 10 and so on share one value and the others differ by index, so no two neighbours
  // are equal.
  for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 5 == 0) ? 0xFF102030u : 0x80000000u + static_cast<uint32_t>(i);
  seeds.push_back(vrl::EncodeTga(px, 12, 6, true, false, true));
  seeds.push_back(vrl::EncodeTga(px, 12, 6, true, true, false));
  seeds.push_back(vrl::EncodeTga(px, 12, 6, false, true, true));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    vrl::TBitmapEx b;
    b.LoadTga(data, size);
    vrl::TAGFImage img;
    img.LoadFromBitmap(b, 4, 3, 16, 16, 21);
  } catch (const vrl::ImageLoadError&) {
  }
  return 0;
}
