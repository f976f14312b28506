// Image records: the bytes are a decoded AGFX record loaded in the texture
// formats the game uses; the pattern grid is then walked.
#include <cstdint>

#include "common/byte_io.h"
#include "fuzz/fuzz_seeds.h"
#include "game/assets/agf_image.h"

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const int shapes[3][5] = {{8, 8, 4, 2, 1}, {4, 4, 0, 0, 2}, {16, 2, 16, 2, 1}};
  for (const auto& sh : shapes) {
    const int tw = sh[0], th = sh[1], pw = sh[2], ph = sh[3], n = sh[4];
    vrl::ByteWriter w;
    w.Bytes("AGFX", 4);
    w.I32(tw), w.I32(th), w.I32(pw), w.I32(ph), w.I32(n);
    for (int i = 0; i < tw * th * n; ++i) w.U32(0x80000000u + i * 0x01030507u);
    seeds.push_back(w.Take());
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int32_t fmt : {21, 25, 26, 23}) {
    vrl::TAGFImage img;
    if (img.LoadFromAGF(data, size, fmt) != 0) continue;
    vrl::TexCoords c;
    for (int p = -1; p <= img.PatternCount; ++p) {
      img.PatternCoords(p, p & 1, p & 2, c);
      img.PatternTexel(p, img.PatternWidth - 1, img.PatternHeight - 1);
    }
    if (fmt == 25) img.SetColorKey(0xFFFFFF);
    img.Finalize();
  }
  return 0;
}
