// One CRC-32 step over the reflected polynomial 0xEDB88320, with no inversion
// inside: callers start from 0xFFFFFFFF and use the result unchanged.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrl {
uint32_t Crc32Update(uint32_t crc, const void* buffer, uint32_t count);
}
