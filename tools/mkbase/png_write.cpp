/*
 * Builds a whole PNG in memory: rows become one byte stream, which is wrapped as zlib data and
 * framed by Chunk between the header and end chunks.
 */
#include "tools/mkbase/png_write.h"

#include "common/crc32.h"

namespace mkbase {

namespace {
void Be32(std::vector<uint8_t>& o, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<uint8_t>(v >> s));
}
void Chunk(std::vector<uint8_t>& o, const char* type, const std::vector<uint8_t>& data) {
  Be32(o, static_cast<uint32_t>(data.size()));
  // The CRC covers type and data but not the length, so the start is taken after the length.
  size_t start = o.size();
  o.insert(o.end(), type, type + 4);
  o.insert(o.end(), data.begin(), data.end());
  uint32_t crc = vrl::Crc32Update(0xFFFFFFFFu, o.data() + start, static_cast<uint32_t>(o.size() - start)) ^ 0xFFFFFFFFu;
  Be32(o, crc);
}
}  // namespace

std::vector<uint8_t> EncodePng(const std::vector<uint32_t>& px, int w, int h) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(h) * (w * 4 + 1));
  for (int y = 0; y < h; ++y) {
    // Filter type 0: the row's bytes are stored unchanged.
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      uint32_t p = px[static_cast<size_t>(y) * w + x];
      raw.push_back((p >> 16) & 255);
      raw.push_back((p >> 8) & 255);
      raw.push_back(p & 255);
      raw.push_back(p >> 24);
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465, the last
  // flagged final; empty input still gets one block.
  do {
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    z.push_back(n & 255), z.push_back(n >> 8);
    z.push_back(~n & 255), z.push_back((~n >> 8) & 255);
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
    pos += n;
  } while (pos < raw.size());
  // Adler-32 over the raw bytes only, without block headers.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  Be32(z, b << 16 | a);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, w);
  Be32(ihdr, h);
  // 8 bits per channel, colour type 6 (RGBA), not interlaced.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

}  // namespace mkbase
