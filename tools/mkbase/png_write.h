// Minimal PNG writer (RGBA, uncompressed deflate blocks) for the viewer.
#pragma once
#include <cstdint>
#include <vector>

namespace mkbase {
// Pixels 0xAARRGGBB, top row first.
std::vector<uint8_t> EncodePng(const std::vector<uint32_t>& pixels, int w, int h);
}  // namespace mkbase
