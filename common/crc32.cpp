#include "common/crc32.h"

#include <zlib.h>

namespace vrl {

// zlib's crc32 is the same reflected CRC with the inversion at both ends
// inside; undone here so that chained calls carry the raw register. It
// works on several bytes per step, which the archives' checks need.
uint32_t Crc32Update(uint32_t crc, const void* buffer, uint32_t count) {
  if (count == 0) return crc;
  const uLong inverted = ::crc32(static_cast<uLong>(~crc & 0xFFFFFFFFu), static_cast<const Bytef*>(buffer), count);
  return ~static_cast<uint32_t>(inverted);
}

}  // namespace vrl
