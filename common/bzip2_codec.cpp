#include "common/bzip2_codec.h"

#include <bzlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace vrl {
namespace {

// Hands the library the next piece of input once it has used the last one,
// at most UINT_MAX bytes at a time (it counts in unsigned int).
void Feed(bz_stream& s, const uint8_t* data, size_t size, size_t& in_pos) {
  if (s.avail_in != 0 || in_pos >= size) return;
  const size_t n = std::min<size_t>(size - in_pos, UINT_MAX);
  s.next_in = const_cast<char*>(reinterpret_cast<const char*>(data + in_pos));
  s.avail_in = static_cast<unsigned>(n);
  in_pos += n;
}

}  // namespace

bool Bzip2Compress(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  bz_stream s;
  std::memset(&s, 0, sizeof s);
  if (BZ2_bzCompressInit(&s, 9, 0, 0) != BZ_OK) return false;
  std::vector<uint8_t> result;
  uint8_t chunk[65536];
  size_t in_pos = 0;
  bool ok = true;
  for (;;) {
    Feed(s, data, size, in_pos);
    const int action = (in_pos >= size) ? BZ_FINISH : BZ_RUN;
    s.next_out = reinterpret_cast<char*>(chunk);
    s.avail_out = sizeof chunk;
    const int rc = BZ2_bzCompress(&s, action);
    result.insert(result.end(), chunk, chunk + (sizeof chunk - s.avail_out));
    if (rc == BZ_STREAM_END) break;
    if (rc != BZ_RUN_OK && rc != BZ_FINISH_OK) {
      ok = false;
      break;
    }
  }
  BZ2_bzCompressEnd(&s);
  if (ok) out = std::move(result);
  return ok;
}

Bzip2Status Bzip2Decompress(const uint8_t* data, size_t size, size_t max_out, std::vector<uint8_t>& out) {
  out.clear();
  bz_stream s;
  std::memset(&s, 0, sizeof s);
  if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) return Bzip2Status::kCorrupt;
  std::vector<uint8_t> result;
  uint8_t chunk[65536];
  size_t in_pos = 0;
  Bzip2Status status = Bzip2Status::kCorrupt;
  for (;;) {
    Feed(s, data, size, in_pos);
    const unsigned before_in = s.avail_in;
    s.next_out = reinterpret_cast<char*>(chunk);
    s.avail_out = sizeof chunk;
    const int rc = BZ2_bzDecompress(&s);
    const size_t produced = sizeof chunk - s.avail_out;
    if (rc != BZ_OK && rc != BZ_STREAM_END) break;  // damaged data
    if (produced > max_out - result.size()) {
      status = Bzip2Status::kTooLarge;
      break;
    }
    result.insert(result.end(), chunk, chunk + produced);
    if (rc == BZ_STREAM_END) {
      status = Bzip2Status::kOk;
      break;
    }
    // No progress at all: the input is used up before the stream end.
    if (produced == 0 && s.avail_in == before_in) break;
  }
  BZ2_bzDecompressEnd(&s);
  if (status == Bzip2Status::kOk) out = std::move(result);
  return status;
}

}  // namespace vrl
