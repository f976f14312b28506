/*
 * Puts libbzip2 behind the ArcStream interface and joins streams with one copy loop. Compressing
 * copies the source into a compression stream and then calls Finish; unpacking copies out of a
 * decompression stream into the target, and the whole-buffer functions put a MemoryStream at each
 * end. A fault leaves a text in the stream where it arose, which stops that stream, while the
 * bzip2 streams also keep a Bzip2Status. The whole-stream functions weigh both to decide what to
 * report.
 */
#include "common/bzip2_codec.h"

#include <bzlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace vrl {

namespace {

constexpr size_t kCopyBlock = 4096;
constexpr size_t kBzipBuffer = 65536;

std::string LibraryError(int code) { return "error " + std::to_string(code); }

// The library counts in unsigned int: at most this much at a time.
unsigned Piece(size_t n) { return static_cast<unsigned>(std::min<size_t>(n, UINT_MAX)); }

}  // namespace

// ---- MemoryStream ----

MemoryStream::MemoryStream(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

// The vector is borrowed and must outlive the stream. The position starts at 0, so writes replace
// existing contents before they extend them.
MemoryStream::MemoryStream(std::vector<uint8_t>& bytes, size_t room) : bytes_(&bytes), room_(room) {}

size_t MemoryStream::Read(void* buffer, size_t count) {
  // Fetched on each call, because a write may have moved the vector's storage.
  const uint8_t* base = bytes_ ? bytes_->data() : data_;
  const size_t size = Size();
  if (!Error().empty() || pos_ >= size) return 0;
  const size_t n = std::min(count, size - pos_);
  std::memcpy(buffer, base + pos_, n);
  pos_ += n;
  return n;
}

size_t MemoryStream::Write(const void* buffer, size_t count) {
  if (bytes_ == nullptr) {
    Fail(kInvalidStreamOperation);
    return 0;
  }
  if (!Error().empty() || count == 0) return 0;
  // With room 100 and position 90, a write of 20 takes 10 and sets full_. That is not an Error(),
  // so the stream can still be read.
  const size_t fits = pos_ < room_ ? std::min(count, room_ - pos_) : 0;
  if (fits < count) full_ = true;
  if (fits == 0) return 0;
  if (pos_ + fits > bytes_->size()) bytes_->resize(pos_ + fits);
  std::memcpy(bytes_->data() + pos_, buffer, fits);
  pos_ += fits;
  return fits;
}

bool MemoryStream::Seek(size_t pos) {
  // Going past the end is refused, so a later write cannot leave a gap.
  if (pos > Size()) return false;
  pos_ = pos;
  return true;
}

uint64_t CopyStreamBlocks(ArcStream* source, ArcStream* target) {
  if (source == nullptr || target == nullptr) return 0;
  uint8_t block[kCopyBlock];
  uint64_t total = 0;
  for (;;) {
    const size_t n = source->Read(block, sizeof block);
    // 0 means the end or a fault alike; the caller must look at the source's Error() to tell them
    // apart.
    if (n == 0) break;
    const size_t written = target->Write(block, n);
    total += written;
    // The source has by now moved further than total says; BZDecompressStream uses that difference
    // to notice a refusing target.
    if (written < n) break;
  }
  return total;
}

// ---- compression ----

struct Bzip2CompressionStream::State {
  bz_stream s{};
  // Set only when the library's init succeeded; the destructor calls the matching end function
  // only then.
  bool open = false;
  bool finished = false;
  size_t target_pos = 0;
  Bzip2Status status = Bzip2Status::kOk;
  uint8_t out[kBzipBuffer];
};

Bzip2CompressionStream::Bzip2CompressionStream(ArcStream& target, ArcProgress progress)
    : target_(target), progress_(progress), state_(new State) {
  state_->target_pos = target.Position();
  const int rc = BZ2_bzCompressInit(&state_->s, 9, 0, 0);
  state_->open = rc == BZ_OK;
  if (!state_->open) {
    state_->status = Bzip2Status::kFailed;
    Fail(LibraryError(rc));
  }
  state_->s.next_out = reinterpret_cast<char*>(state_->out);
  state_->s.avail_out = sizeof state_->out;
}

// Does not finish the stream: without a call to Finish, whatever the library and the output buffer
// still hold is dropped.
Bzip2CompressionStream::~Bzip2CompressionStream() {
  if (state_->open) BZ2_bzCompressEnd(&state_->s);
  delete state_;
}

size_t Bzip2CompressionStream::Read(void*, size_t) {
  Fail(kInvalidStreamOperation);
  return 0;
}

bool Bzip2CompressionStream::Seek(size_t pos) {
  if (pos == Position()) return true;
  Fail(kInvalidStreamOperation);
  return false;
}

size_t Bzip2CompressionStream::Position() const {
  // The library keeps its count in two 32-bit halves: high 1 and low 5 give 4294967301.
  return static_cast<size_t>((uint64_t{state_->s.total_in_hi32} << 32) | state_->s.total_in_lo32);
}

// The output buffer to the target, at the position where the last write
// ended.
bool Bzip2CompressionStream::Flush() {
  State& st = *state_;
  const size_t n = sizeof st.out - st.s.avail_out;
  if (n > 0) {
    if (!target_.Seek(st.target_pos) || target_.Write(st.out, n) != n) {
      st.status = Bzip2Status::kFailed;
      // A MemoryStream that is merely full has no error text, hence the substitute.
      Fail(target_.Error().empty() ? std::string("the target takes no more bytes") : target_.Error());
      return false;
    }
    st.target_pos += n;
  }
  st.s.next_out = reinterpret_cast<char*>(st.out);
  st.s.avail_out = sizeof st.out;
  return true;
}

size_t Bzip2CompressionStream::Write(const void* buffer, size_t count) {
  State& st = *state_;
  if (!Error().empty() || st.finished) return 0;
  const char* in = static_cast<const char*>(buffer);
  size_t left = count;
  while (left > 0) {
    st.s.next_in = const_cast<char*>(in);
    st.s.avail_in = Piece(left);
    const unsigned given = st.s.avail_in;
    while (st.s.avail_in > 0) {
      const int rc = BZ2_bzCompress(&st.s, BZ_RUN);
      // Only negative codes are errors; a successful BZ_RUN returns a positive code, not BZ_OK.
      if (rc < 0) {
        st.status = Bzip2Status::kFailed;
        Fail(LibraryError(rc));
        return count - left;
      }
      // Output goes to the target only when the buffer is full; the rest waits for Finish.
      if (st.s.avail_out == 0 && !Flush()) return count - left;
    }
    in += given;
    left -= given;
  }
  if (!progress_.Tell(Position())) {
    st.status = Bzip2Status::kStopped;
    Fail("stopped");
    // Returning 0 makes CopyStreamBlocks stop, although the library has already taken these bytes.
    return 0;
  }
  return count;
}

Bzip2Status Bzip2CompressionStream::Finish() {
  State& st = *state_;
  if (!Error().empty() || st.finished) return st.status;
  st.s.avail_in = 0;
  // The compressed remainder may exceed one buffer, so the library is called until it reports the
  // stream end. The flush comes before that test because the last call also leaves bytes in the
  // buffer. A second Finish just returns the status.
  for (;;) {
    const int rc = BZ2_bzCompress(&st.s, BZ_FINISH);
    if (rc < 0) {
      st.status = Bzip2Status::kFailed;
      Fail(LibraryError(rc));
      return st.status;
    }
    if (!Flush()) return st.status;
    if (rc == BZ_STREAM_END) break;
  }
  st.finished = true;
  return st.status;
}

// ---- decompression ----

struct Bzip2DecompressionStream::State {
  bz_stream s{};
  bool open = false;
  bool ended = false;
  uint64_t produced = 0;
  Bzip2Status status = Bzip2Status::kOk;
  uint8_t in[kBzipBuffer];
};

Bzip2DecompressionStream::Bzip2DecompressionStream(ArcStream& source, ArcProgress progress)
    : source_(source), progress_(progress), state_(new State) {
  const int rc = BZ2_bzDecompressInit(&state_->s, 0, 0);
  state_->open = rc == BZ_OK;
  if (!state_->open) {
    state_->status = Bzip2Status::kFailed;
    Fail(LibraryError(rc));
  }
}

Bzip2DecompressionStream::~Bzip2DecompressionStream() {
  if (state_->open) BZ2_bzDecompressEnd(&state_->s);
  delete state_;
}

size_t Bzip2DecompressionStream::Write(const void*, size_t) {
  Fail(kInvalidStreamOperation);
  return 0;
}

bool Bzip2DecompressionStream::Seek(size_t pos) {
  if (pos == Position()) return true;
  Fail(kInvalidStreamOperation);
  return false;
}

size_t Bzip2DecompressionStream::Position() const { return static_cast<size_t>(state_->produced); }

Bzip2Status Bzip2DecompressionStream::Status() const { return state_->status; }

size_t Bzip2DecompressionStream::Read(void* buffer, size_t count) {
  State& st = *state_;
  if (!Error().empty() || st.ended || count == 0) return 0;
  st.s.next_out = static_cast<char*>(buffer);
  st.s.avail_out = Piece(count);
  const unsigned room = st.s.avail_out;
  while (st.s.avail_out > 0) {
    // An exhausted source is not yet an error, since the library may still hold unpacked bytes. It
    // is called once more without input, and only a round that also yields nothing counts as an
    // early end.
    bool source_ended = false;
    if (st.s.avail_in == 0) {
      const size_t n = source_.Read(st.in, sizeof st.in);
      st.s.next_in = reinterpret_cast<char*>(st.in);
      st.s.avail_in = static_cast<unsigned>(n);
      source_ended = n == 0;
    }
    const unsigned before_out = st.s.avail_out;
    const int rc = BZ2_bzDecompress(&st.s);
    if (rc == BZ_STREAM_END) {
      st.ended = true;
      break;
    }
    // Damaged data, or the source used up before the stream end.
    if (rc != BZ_OK || (source_ended && st.s.avail_out == before_out)) {
      st.status = Bzip2Status::kCorrupt;
      Fail(rc != BZ_OK ? LibraryError(rc) : std::string("the bzip2 stream ends early"));
      break;
    }
  }
  // Bytes unpacked before a fault are still counted and returned; the next Read then gives 0.
  const size_t n = room - st.s.avail_out;
  st.produced += n;
  // Progress is not told after a fault, so a stop cannot replace kCorrupt.
  if (st.status == Bzip2Status::kOk && !progress_.Tell(st.produced)) {
    st.status = Bzip2Status::kStopped;
    Fail("stopped");
  }
  return n;
}

// ---- whole streams ----

namespace {

Bzip2Status Report(Bzip2Status status, const std::string& text, std::string* error) {
  if (error != nullptr) *error = status == Bzip2Status::kOk ? std::string() : text;
  return status;
}

}  // namespace

Bzip2Status BZCompressStream(ArcStream& source, ArcStream& target, ArcProgress progress, std::string* error) {
  Bzip2CompressionStream bz(target, progress);
  CopyStreamBlocks(&source, &bz);
  // Checked before Finish, which would otherwise close a cut-short input as a complete bzip2
  // stream.
  if (!source.Error().empty()) return Report(Bzip2Status::kFailed, source.Error(), error);
  const Bzip2Status status = bz.Finish();
  return Report(status, bz.Error(), error);
}

Bzip2Status BZDecompressStream(ArcStream& source, ArcStream& target, ArcProgress progress, std::string* error) {
  Bzip2DecompressionStream bz(source, progress);
  const uint64_t written = CopyStreamBlocks(&bz, &target);
  // A fault in unpacking is reported ahead of any trouble with the target.
  if (bz.Status() != Bzip2Status::kOk) return Report(bz.Status(), bz.Error(), error);
  // The copy ends early only when the target refused bytes.
  if (written < bz.Position()) {
    if (!target.Error().empty()) return Report(Bzip2Status::kFailed, target.Error(), error);
    return Report(Bzip2Status::kTooLarge, "the output is too large", error);
  }
  return Report(Bzip2Status::kOk, {}, error);
}

bool Bzip2Compress(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  // Cleared before the input is read, so data must not point into out.
  out.clear();
  MemoryStream source(data, size);
  std::vector<uint8_t> result;
  MemoryStream target(result);
  if (BZCompressStream(source, target) != Bzip2Status::kOk) return false;
  out = std::move(result);
  return true;
}

Bzip2Status Bzip2Decompress(const uint8_t* data, size_t size, size_t max_out, std::vector<uint8_t>& out) {
  out.clear();
  MemoryStream source(data, size);
  std::vector<uint8_t> result;
  // max_out becomes the target's room. Unpacking into a separate vector keeps partial output away
  // from the caller.
  MemoryStream target(result, max_out);
  const Bzip2Status status = BZDecompressStream(source, target);
  if (status == Bzip2Status::kOk) out = std::move(result);
  return status;
}

}  // namespace vrl
