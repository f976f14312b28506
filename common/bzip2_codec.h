// bzip2 compression of whole buffers (the custom brick palette of map files,
// the demo file body). Decompression is always capped: output beyond the
// caller's limit, a damaged stream or a stream that ends early is refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrl {

// One bzip2 stream of the input, block size 9 x 100 kB, default work factor.
// False (and `out` empty) when the library fails.
bool Bzip2Compress(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

enum class Bzip2Status {
  kOk,
  kCorrupt,   // not a bzip2 stream, damaged, or ends before the stream end
  kTooLarge,  // the output would pass max_out bytes
};

// Decompresses one bzip2 stream of `data` into `out`, never producing more
// than max_out bytes. Bytes after the stream end are ignored. On any failure
// `out` is left empty.
Bzip2Status Bzip2Decompress(const uint8_t* data, size_t size, size_t max_out, std::vector<uint8_t>& out);

}  // namespace vrl
