// bzip2 compression through byte streams (the demo file body, the custom
// brick palette of map files), and the same on whole buffers. Decompression
// is always capped: output beyond the target's room, a damaged stream or a
// stream that ends early is refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vrl {

// A byte stream with a position. A misuse (reading a stream that is only
// written, seeking one that cannot seek) or a fault of the data leaves the
// first error's text in Error(); a stream with an error reads and writes
// nothing more.
class ArcStream {
 public:
  virtual ~ArcStream() = default;
  // Up to `count` bytes into `buffer`; the number read, 0 at the end.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // The number of bytes taken, fewer than `count` when no more fit.
  virtual size_t Write(const void* buffer, size_t count) = 0;
  // Moves to `pos` from the start; false when the stream cannot go there.
  virtual bool Seek(size_t pos) = 0;
  virtual size_t Position() const = 0;
  const std::string& Error() const { return error_; }

 protected:
  void Fail(const std::string& text) {
    if (error_.empty()) error_ = text;
  }

 private:
  std::string error_;
};

// The text of a forbidden operation on a stream.
constexpr const char* kInvalidStreamOperation = "Invalid stream operation";

// A stream over bytes in memory: either read-only over a buffer that the
// caller keeps, or over a vector that writes grow, never past `room` bytes.
class MemoryStream : public ArcStream {
 public:
  MemoryStream(const uint8_t* data, size_t size);
  explicit MemoryStream(std::vector<uint8_t>& bytes, size_t room = SIZE_MAX);
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  bool Seek(size_t pos) override;
  size_t Position() const override { return pos_; }
  size_t Size() const { return bytes_ ? bytes_->size() : size_; }
  // A write found no room.
  bool Full() const { return full_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::vector<uint8_t>* bytes_ = nullptr;
  size_t room_ = 0;
  size_t pos_ = 0;
  bool full_ = false;
};

// Told the number of bytes moved so far; a false answer stops the work.
struct ArcProgress {
  bool (*code)(void* data, uint64_t count) = nullptr;
  void* data = nullptr;
  bool Tell(uint64_t count) const { return code == nullptr || code(data, count); }
};

// Copies blocks of 4096 bytes until a read returns 0 or a write takes
// fewer bytes than it was given; nothing when either stream is missing.
// The number of bytes written.
uint64_t CopyStreamBlocks(ArcStream* source, ArcStream* target);

enum class Bzip2Status;

// A stream that compresses what is written to it into one bzip2 stream on
// the target (block size 9 x 100 kB, default work factor), written through
// 64 kB at the target's position as it stood when the stream was opened.
// Finish() ends the bzip2 stream. Only written: reading it, or seeking it
// anywhere but its position (the bytes taken in), fails with
// kInvalidStreamOperation.
class Bzip2CompressionStream : public ArcStream {
 public:
  explicit Bzip2CompressionStream(ArcStream& target, ArcProgress progress = {});
  ~Bzip2CompressionStream() override;
  Bzip2CompressionStream(const Bzip2CompressionStream&) = delete;
  Bzip2CompressionStream& operator=(const Bzip2CompressionStream&) = delete;
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  bool Seek(size_t pos) override;
  size_t Position() const override;
  Bzip2Status Finish();

 private:
  struct State;
  bool Flush();
  ArcStream& target_;
  ArcProgress progress_;
  State* state_;
};

// A stream that unpacks the bzip2 stream at the source's position, reading
// the source 64 kB at a time. Reads return 0 at the stream end or on a
// fault (Status() tells which). Only read: writing it, or seeking it
// anywhere but its position (the bytes produced), fails with
// kInvalidStreamOperation.
class Bzip2DecompressionStream : public ArcStream {
 public:
  explicit Bzip2DecompressionStream(ArcStream& source, ArcProgress progress = {});
  ~Bzip2DecompressionStream() override;
  Bzip2DecompressionStream(const Bzip2DecompressionStream&) = delete;
  Bzip2DecompressionStream& operator=(const Bzip2DecompressionStream&) = delete;
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  bool Seek(size_t pos) override;
  size_t Position() const override;
  Bzip2Status Status() const;

 private:
  struct State;
  ArcStream& source_;
  ArcProgress progress_;
  State* state_;
};

enum class Bzip2Status {
  kOk,
  kCorrupt,   // not a bzip2 stream, damaged, or ends before the stream end
  kTooLarge,  // the output would pass the target's room
  kStopped,   // the progress callback asked to stop
  kFailed,    // the library failed ("error <code>"), or the target refused bytes
};

// One bzip2 stream (block size 9 x 100 kB, default work factor) of
// everything from the source's position to its end, written at the
// target's position. The progress callback hears the source bytes taken.
Bzip2Status BZCompressStream(ArcStream& source, ArcStream& target, ArcProgress progress = {},
                             std::string* error = nullptr);
// Unpacks the bzip2 stream at the source's position into the target; bytes
// after the stream end are left unread. The progress callback hears the
// bytes produced.
Bzip2Status BZDecompressStream(ArcStream& source, ArcStream& target, ArcProgress progress = {},
                               std::string* error = nullptr);

// The same on whole buffers. Compress: false (and `out` empty) when the
// library fails. Decompress: never more than max_out bytes; on any failure
// `out` is left empty.
bool Bzip2Compress(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
Bzip2Status Bzip2Decompress(const uint8_t* data, size_t size, size_t max_out, std::vector<uint8_t>& out);

}  // namespace vrl
