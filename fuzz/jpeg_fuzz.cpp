// JPEG pictures through libjpeg (custom backgrounds, console picture),
// dispatched by content as the stream loader does.
#include <cstdint>

#include "fuzz/fuzz_seeds.h"
#include "game/assets/agf_image.h"
#include "tests/assets/asset_fixtures.h"

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  for (bool progressive : {false, true})
    seeds.push_back(vrltest::EncodeJpeg(vrltest::TestPicture(16, 8), 16, 8, true, progressive));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    vrl::TBitmapEx b;
    b.LoadJpeg(data, size);
    vrl::TAGFImage img;
    img.LoadWholeFromBitmap(b, 23);
  } catch (const vrl::ImageLoadError&) {
  }
  try {
    vrl::TAGFImage img;
    img.LoadFromStream(data, size, 0, 0, 0, 0, 21);
  } catch (const vrl::ImageLoadError&) {
  }
  return 0;
}
