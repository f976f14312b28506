// The pixel data of a run-length-coded BMP: 8 bits a pixel (compression 1)
// or 4 bits a pixel (compression 2), stored bottom row first. A code is two
// bytes: a count above 0 repeats the second byte's pixel (at 4 bits, its two
// nibbles in turn, high first) that many times; a count of 0 is an escape:
// 0 ends the row, 1 ends the picture, 2 moves right and up by the next two
// bytes, 3..255 is that many pixels stored as they are, their bytes padded
// to an even count.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrl {

// Decodes `size` bytes of codes into colour indices, `width` x `height`,
// top row first; pixels no code writes are index 0. Codes may fill a row
// up to its stored length (the width padded to 32 bits), the pixels past
// the width dropped. False when a code writes or moves past that or past
// the last row, or the data ends before the end marker while pixels are
// left to describe (a picture whose last row is filled or ended needs no
// end marker).
bool DecodeBmpRle(const uint8_t* data, size_t size, int bits, int width, int height, std::vector<uint8_t>& indices);

}  // namespace vrl
