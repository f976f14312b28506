/*
 * Converts integers, floats and short strings to and from little-endian bytes, using shifts so
 * that the host's byte order does not matter for integers; floats travel as the integer with the
 * same bits. Fixed-size reads check through Take before the cursor moves, and writes reserve their
 * bytes through Append, which asks Room. Since errors stick, a caller can run a whole sequence and
 * test Ok() once at the end.
 */
#include "common/byte_io.h"

#include <algorithm>
#include <cstring>

namespace vrl {

// A failed read also moves the cursor to the end, so later reads do not resume in mid-record: with
// 3 bytes left, U32 gives 0 and so does a U8 after it.
bool ByteReader::Take(size_t n) {
  if (n > Remaining()) {
    error_ = true;
    pos_ = size_;
    return false;
  }
  return true;
}

uint8_t ByteReader::U8() {
  if (!Take(1)) return 0;
  return data_[pos_++];
}

uint16_t ByteReader::U16() {
  if (!Take(2)) return 0;
  uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

uint32_t ByteReader::U32() {
  if (!Take(4)) return 0;
  uint32_t v = 0;
  // Starts at the highest byte: 78 56 34 12 becomes 0x12345678.
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
  pos_ += 4;
  return v;
}

uint64_t ByteReader::U64() {
  if (!Take(8)) return 0;
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
  pos_ += 8;
  return v;
}

float ByteReader::F32() {
  uint32_t u = U32();
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

double ByteReader::F64() {
  uint64_t u = U64();
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

void ByteReader::Bytes(void* out, size_t n) {
  if (n == 0) return;
  if (!Take(n)) {
    std::memset(out, 0, n);
    return;
  }
  std::memcpy(out, data_ + pos_, n);
  pos_ += n;
}

void ByteReader::Skip(size_t n) {
  if (Take(n)) pos_ += n;
}

void ByteReader::Seek(size_t pos) {
  // A target equal to the size is allowed: it is the end. Seeking back does not clear an earlier
  // error.
  if (pos > size_) {
    error_ = true;
    pos_ = size_;
  } else {
    pos_ = pos;
  }
}

std::string ByteReader::FixedShortString(size_t capacity) {
  size_t n = U8();
  if (n > capacity) {
    error_ = true;
    n = capacity;
  }
  // In a truncated field only the bytes present are copied; the Skip below then sets the error.
  size_t avail = std::min(n, Remaining());
  std::string s(reinterpret_cast<const char*>(data_ + pos_), avail);
  Skip(capacity);  // the whole field, whatever the length byte says
  return s;
}

std::string ByteReader::VarShortString(size_t capacity) {
  uint8_t len = U8();
  size_t n = len;
  size_t keep = n;
  if (keep > capacity) {
    error_ = true;
    keep = capacity;
  }
  size_t avail = std::min(keep, Remaining());
  std::string s(reinterpret_cast<const char*>(data_ + pos_), avail);
  // Passes the stored length, not the cut one, to stay in step with the next field: length 12 with
  // capacity 10 keeps 10 characters and skips 12.
  Skip(n);
  return s;
}

// The cursor stops on the NUL without passing it, so the caller must skip it. Neither a missing
// NUL nor reaching max_len sets the error.
std::string ByteReader::NulString(size_t max_len) {
  std::string s;
  while (pos_ < size_ && data_[pos_] != 0 && s.size() < max_len) s.push_back(static_cast<char>(data_[pos_++]));
  return s;
}

bool ByteWriter::Room(size_t n) {
  // Comparing n with the space left avoids an overflowing sum. After one error every later append
  // is refused, so the output has no gap in its middle.
  if (error_ || n > capacity_ - std::min(capacity_, Size())) {
    error_ = true;
    return false;
  }
  return true;
}

// In the growable form the pointer holds only until the next append, which may move the buffer.
uint8_t* ByteWriter::Append(size_t n) {
  if (!Room(n)) return nullptr;
  if (fixed_) {
    uint8_t* at = fixed_ + fixed_size_;
    fixed_size_ += n;
    return at;
  }
  const size_t at = buf_.size();
  buf_.resize(at + n);
  return buf_.data() + at;
}

void ByteWriter::U8(uint8_t v) {
  if (uint8_t* out = Append(1)) out[0] = v;
}

void ByteWriter::U16(uint16_t v) {
  uint8_t* out = Append(2);
  if (!out) return;
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}

void ByteWriter::U32(uint32_t v) {
  uint8_t* out = Append(4);
  if (!out) return;
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

void ByteWriter::U64(uint64_t v) {
  uint8_t* out = Append(8);
  if (!out) return;
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

void ByteWriter::F32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  U32(u);
}

void ByteWriter::F64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  U64(u);
}

void ByteWriter::Bytes(const void* p, size_t n) {
  if (n == 0) return;
  if (uint8_t* out = Append(n)) std::memcpy(out, p, n);
}

void ByteWriter::Zeros(size_t n) {
  if (n == 0) return;
  if (uint8_t* out = Append(n)) std::memset(out, 0, n);
}

void ByteWriter::FixedShortString(const std::string& s, size_t capacity) {
  size_t n = std::min({s.size(), capacity, size_t{255}});
  // Checks the whole field first, so that none is left half written. "abc" with capacity 5 gives
  // 03 61 62 63 00 00.
  if (!Room(1 + capacity)) return;
  U8(static_cast<uint8_t>(n));
  Bytes(s.data(), n);
  Zeros(capacity - n);
}

void ByteWriter::VarShortString(const std::string& s, size_t capacity) {
  size_t n = std::min({s.size(), capacity, size_t{255}});
  if (!Room(1 + n)) return;
  U8(static_cast<uint8_t>(n));
  Bytes(s.data(), n);
}

void ByteWriter::PatchU32(size_t pos, uint32_t v) {
  // Two comparisons instead of pos + 4, which could overflow.
  if (pos > Size() || Size() - pos < 4) {
    error_ = true;
    return;
  }
  uint8_t* out = (fixed_ ? fixed_ : buf_.data()) + pos;
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace vrl
