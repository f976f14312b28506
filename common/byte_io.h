// Little-endian byte reader and writer for records, messages and files.
// Both carry a sticky error flag: reading past the end yields zeros and sets
// it, writing past the capacity sets it and writes nothing. Every parser of
// outside bytes goes through ByteReader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vrl {

// Stores v little-endian in out[0] and out[1] (fixed message buffers).
inline void PutU16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v & 0xFF);
  out[1] = static_cast<uint8_t>(v >> 8);
}

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}

  uint8_t U8();
  int8_t I8() { return static_cast<int8_t>(U8()); }
  uint16_t U16();
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint64_t U64();
  float F32();  // any bit pattern; callers check isfinite where it matters
  double F64();
  // Copies n bytes (zeros past the end, with the error flag set).
  void Bytes(void* out, size_t n);
  void Skip(size_t n);
  // Short string stored in a fixed field of 1 + capacity bytes. A length byte
  // above the capacity is cut to the capacity (and flags an error).
  std::string FixedShortString(size_t capacity);
  // Short string stored as its length byte and exactly that many bytes. A
  // length above the capacity flags an error; the text is cut to capacity.
  std::string VarShortString(size_t capacity = 255);
  // Bytes up to (not including) the next NUL, or to the end.
  std::string NulString(size_t max_len);

  size_t Pos() const { return pos_; }
  size_t Size() const { return size_; }
  size_t Remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
  bool Ok() const { return !error_; }
  bool Failed() const { return error_; }
  void Fail() { error_ = true; }
  const uint8_t* Data() const { return data_; }
  // Moves the cursor; a target past the end flags an error.
  void Seek(size_t pos);

 private:
  bool Take(size_t n);  // true when n bytes are available (cursor not moved)
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool error_ = false;
};

class ByteWriter {
 public:
  // Growable writer, bounded by capacity (default: unbounded within reason).
  explicit ByteWriter(size_t capacity = SIZE_MAX) : capacity_(capacity) {}
  // Writer into a caller's fixed buffer of `capacity` bytes: nothing is
  // allocated; writing past the end sets the error flag and writes nothing.
  // Data() and Take() belong to the growable form; Written() serves both.
  ByteWriter(uint8_t* buffer, size_t capacity) : fixed_(buffer), capacity_(buffer ? capacity : 0) {}

  void U8(uint8_t v);
  void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void U16(uint16_t v);
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U64(uint64_t v);
  void F32(float v);
  void F64(double v);
  void Bytes(const void* p, size_t n);
  void Zeros(size_t n);
  // Fixed field of 1 + capacity bytes; the tail after the text is zero.
  void FixedShortString(const std::string& s, size_t capacity);
  // Length byte and the text, cut to capacity.
  void VarShortString(const std::string& s, size_t capacity = 255);
  // Overwrites bytes already written (for sizes known afterwards).
  void PatchU32(size_t pos, uint32_t v);

  const std::vector<uint8_t>& Data() const { return buf_; }
  std::vector<uint8_t> Take() { return std::move(buf_); }
  // The bytes written so far, in either form.
  const uint8_t* Written() const { return fixed_ ? fixed_ : buf_.data(); }
  size_t Size() const { return fixed_ ? fixed_size_ : buf_.size(); }
  bool Ok() const { return !error_; }
  bool Failed() const { return error_; }

 private:
  bool Room(size_t n);
  // Room for n more bytes and where they go (null, with the error flag
  // set, when they do not fit).
  uint8_t* Append(size_t n);
  std::vector<uint8_t> buf_;
  uint8_t* fixed_ = nullptr;
  size_t fixed_size_ = 0;
  size_t capacity_;
  bool error_ = false;
};

}  // namespace vrl
