/*
 * Reads and builds archives made of a 64-byte header, records that are each a 64-byte entry
 * followed by the coded payload, and a table that repeats those entries. A lookup goes through
 * ReadPayload, which walks the table in the file instead of the copy in memory, and then through a
 * decoder; ReadRecord also checks the CRC of the decoded bytes. A lookup therefore depends on
 * FileName and Signature but not on an earlier Open or ReadTable. On the writing side AddRecord
 * encodes and keeps each record, and Build lays them out and fills in the header's count and table
 * offset last.
 */
#include "game/assets/vtdb.h"

#include <bzlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/byte_io.h"
#include "common/bzip2_codec.h"
#include "common/crc32.h"
#include "common/file_paths.h"
#include "common/text_words.h"

namespace vrl {

namespace {

// The key form of a name: cut to 31 bytes first, then ASCII letters raised, independent of locale.
// Two names that differ only after the 31st byte give the same key.
std::string UpperName(std::string_view name) {
  std::string s(name.substr(0, kVtdbNameMax));
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A read-only file with explicit 64-bit positions; closes itself. Records
// are read afresh from the file for every lookup, so opening one must be
// cheap: a plain descriptor and a small read-ahead buffer of its own (no
// stream and no heap block per open), read with pread at the position.
class InFile {
 public:
  explicit InFile(const std::string& path) {
    if (path.empty()) return;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // Anything but a regular file leaves size_ at -1, so IsOpen is false even though a descriptor
    // is held; the destructor still closes it.
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = st.st_size;
  }
  ~InFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;
  bool IsOpen() const { return fd_ >= 0 && size_ >= 0; }
  int64_t Size() const { return size_; }
  // The end of the file is a valid position, which an empty table there needs. The buffer is kept,
  // since Read checks by itself whether the position falls inside it.
  bool Seek(int64_t pos) {
    if (pos < 0 || pos > size_) return false;
    pos_ = pos;
    return true;
  }
  // Reads n bytes at the position and moves past them; false when the file
  // ends first or a read fails.
  bool Read(void* out, size_t n) {
    auto* dst = static_cast<uint8_t*>(out);
    while (n > 0) {
      // Serves what the buffer covers and loops for the rest. With bytes 0 to 4095 buffered, a
      // 64-byte read at 4064 copies 32 bytes, refills at 4096 and copies the other 32.
      if (pos_ >= buf_start_ && pos_ < buf_start_ + buf_len_) {
        const size_t at = static_cast<size_t>(pos_ - buf_start_);
        const size_t k = std::min(n, static_cast<size_t>(buf_len_) - at);
        std::memcpy(dst, buf_ + at, k);
        dst += k;
        n -= k;
        pos_ += static_cast<int64_t>(k);
        continue;
      }
      // A block at least as large as the buffer goes straight to its place.
      const bool direct = n >= sizeof buf_;
      const ssize_t got = ::pread(fd_, direct ? dst : buf_, direct ? n : sizeof buf_, static_cast<off_t>(pos_));
      if (got < 0 && errno == EINTR) continue;
      // Zero means the end of the file. By then part of the output may be written and the position
      // moved, so a caller must not use the bytes after a false.
      if (got <= 0) return false;
      if (direct) {
        dst += got;
        n -= static_cast<size_t>(got);
        pos_ += got;
      } else {
        // The position stays put here: the next pass finds it inside the fresh buffer and does the
        // copying.
        buf_start_ = pos_;
        buf_len_ = got;
      }
    }
    return true;
  }

 private:
  int fd_ = -1;
  int64_t size_ = -1;
  int64_t pos_ = 0;
  int64_t buf_start_ = 0, buf_len_ = 0;
  uint8_t buf_[4096];
};

struct Header {
  uint32_t signature;
  float one, version;
  int32_t count, table_offset;
};

// The fields fill the first 20 bytes, with the count at byte 12 and the table offset at byte 16;
// Build patches those two places, so the order here and there must agree.
Header ParseHeader(const uint8_t* b) {
  ByteReader r(b, kVtdbHeaderSize);
  Header h;
  h.signature = r.U32();
  h.one = r.F32();
  h.version = r.F32();
  h.count = r.I32();
  h.table_offset = r.I32();
  return h;
}

// One layout serves both the table's entries and the header in front of each payload. The read
// order must match WriteEntry; the 12 bytes of padding at the end are not read.
TVTDbEntry ParseEntry(const uint8_t* b) {
  ByteReader r(b, kVtdbEntrySize);
  TVTDbEntry e;
  e.name = r.FixedShortString(kVtdbNameMax);
  e.coding = r.U32();
  e.offset = r.I32();
  e.crc = r.U32();
  e.stored_size = r.I32();
  e.decoded_size = r.I32();
  return e;
}

// The stored size passed in must include the 64 bytes of the record's own header, because
// ReadPayload subtracts them again. The zeros pad the entry to its fixed size.
void WriteEntry(ByteWriter& w, const std::string& name, uint32_t coding, int32_t offset, uint32_t crc, int32_t stored,
                int32_t decoded) {
  w.FixedShortString(name, kVtdbNameMax);
  w.U32(coding);
  w.I32(offset);
  w.U32(crc);
  w.I32(stored);
  w.I32(decoded);
  w.Zeros(12);
}

// The table offset points just past the header, at the end of the file. ReadTable accepts this: 64
// + 0 entries does not exceed a file size of 64.
std::vector<uint8_t> EmptyArchive(uint32_t signature) {
  ByteWriter w;
  w.U32(signature);
  w.F32(1.0f);
  w.F32(1.0f);
  w.I32(0);
  w.I32(kVtdbHeaderSize);
  w.Zeros(kVtdbHeaderSize - 20);
  return w.Take();
}

}  // namespace

uint32_t VtdbCrc32(const void* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    // The update takes a 32-bit length, so larger data goes through in pieces of at most 1 GiB.
    // The running value carries over, which makes the result the same as for one pass.
    uint32_t n = size > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(size);
    crc = Crc32Update(crc, p, n);
    p += n;
    size -= n;
  }
  return crc ^ 0xFFFFFFFFu;
}

bool VtdbDecodeBlock(const uint8_t* in, size_t in_size, uint32_t coding, size_t max_out, std::vector<uint8_t>& out) {
  out.clear();
  switch (coding & 0xFF) {
    case kCodingStored:
      // Stored data shorter than the ceiling passes here; in ReadRecord it is the CRC that then
      // decides whether the bytes are right.
      if (in_size > max_out) return false;
      out.assign(in, in + in_size);
      return true;
    case kCodingBzip2:
      // The output grows as the stream yields it: the declared size is only
      // the ceiling, so a damaged or hostile size reserves nothing. More
      // output than declared (a bomb or a damaged size) is refused.
      return Bzip2Decompress(in, in_size, max_out, out) == Bzip2Status::kOk;
    default:
      return false;
  }
}

bool VtdbDecodePrefix(const uint8_t* in, size_t in_size, uint32_t coding, size_t count, std::vector<uint8_t>& out) {
  out.clear();
  switch (coding & 0xFF) {
    case kCodingStored:
      out.assign(in, in + std::min(count, in_size));
      return true;
    case kCodingBzip2: {
      // The stream is decoded only until `count` bytes are out: bzip2
      // decodes a block at a time, so this costs the first block, not the
      // record.
      if (in_size > 0xFFFFFFFFu || count > 0xFFFFFFFFu) return false;
      // The zeroed structure leaves the allocator pointers null, which makes libbz2 use malloc and
      // free.
      bz_stream s{};
      if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) return false;
      std::vector<uint8_t> prefix(count);
      s.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
      s.avail_in = static_cast<unsigned>(in_size);
      s.next_out = reinterpret_cast<char*>(prefix.data());
      s.avail_out = static_cast<unsigned>(count);
      int rc = BZ_OK;
      // Ends when the output is full, the stream ends or an error comes up. A count of 0 skips the
      // loop and succeeds with an empty result.
      while (rc == BZ_OK && s.avail_out > 0) {
        const unsigned before_in = s.avail_in, before_out = s.avail_out;
        rc = BZ2_bzDecompress(&s);
        // No progress at all: the input ended before the stream did.
        if (rc == BZ_OK && s.avail_in == before_in && s.avail_out == before_out) rc = BZ_DATA_ERROR;
      }
      BZ2_bzDecompressEnd(&s);
      // BZ_OK here means the output filled up before the stream ended, which is the normal case
      // for a prefix; BZ_STREAM_END means the record was no longer than that.
      if (rc != BZ_OK && rc != BZ_STREAM_END) return false;
      // Drops the part that was never filled: with a count of 100 and 40 bytes still available, 60
      // remain.
      prefix.resize(count - s.avail_out);
      out = std::move(prefix);
      return true;
    }
    default:
      return false;
  }
}

bool VtdbEncodeBlock(const uint8_t* in, size_t in_size, uint32_t coding, std::vector<uint8_t>& out) {
  out.clear();
  switch (coding & 0xFF) {
    case kCodingStored:
      out.assign(in, in + in_size);
      return true;
    case kCodingBzip2: {
      if (in_size > 0x7FFFFFFFu / 2) return false;
      // bzip2 can enlarge data that does not compress; its documented worst case is 1% plus 600
      // bytes. For 10000 bytes of input this reserves 10700. The call then replaces cap with the
      // size really used.
      unsigned cap = static_cast<unsigned>(in_size + in_size / 100 + 600);
      out.resize(cap);
      int rc = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &cap,
                                        const_cast<char*>(reinterpret_cast<const char*>(in)),
                                        static_cast<unsigned>(in_size), kVtdbBzip2BlockSize, 0, 0);
      if (rc != BZ_OK) {
        out.clear();
        return false;
      }
      out.resize(cap);
      return true;
    }
    default:
      return false;
  }
}

int TVTDb::CreateArchive() {
  if (FileName.empty()) return VTDB_INIT_ERROR;
  std::vector<uint8_t> h = EmptyArchive(Signature);
  if (!WriteWholeFile(FileName, std::string_view(reinterpret_cast<const char*>(h.data()), h.size())))
    return VTDB_INIT_ERROR;
  // The state in memory is reset only after the write succeeded, so a failed call leaves the
  // previous table and versions in place.
  table_.clear();
  header_float_ = version_ = 1.0f;
  file_size_ = kVtdbHeaderSize;
  return VTDB_OK;
}

int TVTDb::Open() {
  switch (OpenMode) {
    case TOpenModes::opUpdate:
      // An existing file that cannot be read as an archive returns its error and is not
      // overwritten.
      if (FileExists(FileName)) return ReadTable();
      return CreateArchive();
    case TOpenModes::opOverwrite:
      return CreateArchive();
    case TOpenModes::opReadOnly:
      return ReadTable();
  }
  return VTDB_INIT_ERROR;
}

int TVTDb::ReadTable() {
  InFile f(FileName);
  if (!f.IsOpen()) return VTDB_READ_ERROR;
  uint8_t hb[kVtdbHeaderSize];
  if (!f.Read(hb, sizeof hb)) return VTDB_READ_ERROR;
  Header h = ParseHeader(hb);
  if (h.signature != Signature) return VTDB_INVALID_SIGNATURE;
  // The table must lie inside the file before anything is allocated for it.
  if (h.count < 0 || h.count > kVtdbMaxEntries || h.table_offset < 0 ||
      static_cast<int64_t>(h.table_offset) + static_cast<int64_t>(h.count) * kVtdbEntrySize > f.Size())
    return VTDB_READ_ERROR;
  if (!f.Seek(h.table_offset)) return VTDB_READ_ERROR;
  std::vector<uint8_t> raw(static_cast<size_t>(h.count) * kVtdbEntrySize);
  if (!f.Read(raw.data(), raw.size())) return VTDB_READ_ERROR;
  // Parsed into a local table and moved over at the end, so an error on the way leaves the earlier
  // table untouched.
  std::vector<TVTDbEntry> table;
  table.reserve(h.count);
  for (int i = 0; i < h.count; ++i) table.push_back(ParseEntry(raw.data() + static_cast<size_t>(i) * kVtdbEntrySize));
  table_ = std::move(table);
  header_float_ = h.one;
  version_ = h.version;
  file_size_ = f.Size();
  return VTDB_OK;
}

int TVTDb::ReadPayload(std::string_view name, TVTDbEntry& entry, std::vector<uint8_t>& payload) const {
  const std::string key = UpperName(name);
  InFile f(FileName);
  if (!f.IsOpen()) return VTDB_READ_ERROR;
  uint8_t hb[kVtdbHeaderSize];
  if (!f.Read(hb, sizeof hb)) return VTDB_HEADER_UNREADABLE;
  Header h = ParseHeader(hb);
  if (h.signature != Signature) return VTDB_INVALID_SIGNATURE;
  if (!(h.version <= 1.0f)) return VTDB_INCOMPATIBLE;  // NaN is refused too
  if (!f.Seek(h.table_offset)) return VTDB_READ_ERROR;
  bool found = false;
  // The first entry with a matching name wins, and the walk stops there. If the file ends before
  // the announced count is reached, the lookup returns a read error rather than "not found".
  for (int i = 0; i < h.count; ++i) {
    uint8_t eb[kVtdbEntrySize];
    if (!f.Read(eb, sizeof eb)) return VTDB_READ_ERROR;
    TVTDbEntry e = ParseEntry(eb);
    if (UpperName(e.name) == key) {
      entry = std::move(e);
      found = true;
      break;
    }
  }
  if (!found) return VTDB_NOT_FOUND;
  // The stored size counts the record's 64-byte header, so a smaller value is corrupt and would
  // make the payload size below negative. Exactly 64 means an empty payload.
  if (entry.stored_size < kVtdbHeaderSize || entry.decoded_size < 0 || entry.decoded_size > kVtdbMaxDecodedSize)
    return VTDB_CORRUPT;
  // Sizes and offsets are checked against the file before allocating.
  if (entry.offset < 0 || static_cast<int64_t>(entry.offset) + entry.stored_size > f.Size()) return VTDB_READ_ERROR;
  if (!f.Seek(entry.offset)) return VTDB_READ_ERROR;
  uint8_t rb[kVtdbEntrySize];
  if (!f.Read(rb, sizeof rb)) return VTDB_READ_ERROR;
  TVTDbEntry rec = ParseEntry(rb);
  // The record header's name is compared with the upper-case key as it stands, while the table's
  // name was raised first. Records must therefore carry upper-case names in their own headers, as
  // AddRecord gives them.
  if (rec.name != key || rec.crc != entry.crc || rec.coding != entry.coding || rec.stored_size != entry.stored_size ||
      rec.decoded_size != entry.decoded_size)
    return VTDB_CORRUPT;
  payload.resize(static_cast<size_t>(entry.stored_size - kVtdbHeaderSize));
  if (!f.Read(payload.data(), payload.size())) return VTDB_READ_ERROR;
  return VTDB_OK;
}

int TVTDb::ReadRecord(std::string_view name, std::vector<uint8_t>& out, uint8_t& coding) const {
  out.clear();
  TVTDbEntry entry;
  std::vector<uint8_t> payload;
  if (const int rc = ReadPayload(name, entry, payload); rc != VTDB_OK) return rc;
  // Set before decoding, so the caller may see a coding type even when the call then fails.
  coding = static_cast<uint8_t>(entry.coding & 0xFF);
  std::vector<uint8_t> decoded;
  if (!VtdbDecodeBlock(payload.data(), payload.size(), coding, static_cast<size_t>(entry.decoded_size), decoded))
    return VTDB_CRC_FAILED;
  // A payload that cannot be decoded and one that decodes to the wrong bytes return the same code.
  if (VtdbCrc32(decoded.data(), decoded.size()) != entry.crc) return VTDB_CRC_FAILED;
  out = std::move(decoded);
  return VTDB_OK;
}

int TVTDb::ReadRecordPrefix(std::string_view name, size_t count, std::vector<uint8_t>& out,
                            int32_t& decoded_size) const {
  out.clear();
  TVTDbEntry entry;
  std::vector<uint8_t> payload;
  if (const int rc = ReadPayload(name, entry, payload); rc != VTDB_OK) return rc;
  // Capped by the entry's size so that a large count allocates no more than the record can yield:
  // a count of 100 on a 40-byte record asks for 40.
  const size_t want = std::min(count, static_cast<size_t>(entry.decoded_size));
  std::vector<uint8_t> decoded;
  if (!VtdbDecodePrefix(payload.data(), payload.size(), entry.coding, want, decoded)) return VTDB_CRC_FAILED;
  decoded_size = entry.decoded_size;
  out = std::move(decoded);
  return VTDB_OK;
}

int TVTDb::ReadRecordStr(std::string_view name, std::vector<uint8_t>& out) const {
  uint8_t coding = 0;
  return ReadRecord(name, out, coding);
}

const char* TVTDb::ErrorText(int code) {
  switch (code) {
    case VTDB_INVALID_SIGNATURE:
      return "Invalid signature";
    case VTDB_RECORD_EXISTS:
      return "Record already exists";
    case VTDB_CALLING_ERROR:
      return "PDrawEx.DLL calling error";
    case VTDB_INCOMPATIBLE:
      return "Incompatible file format";
    case VTDB_NOT_FOUND:
      return "Record not found";
    case VTDB_CORRUPT:
      return "Record corrupt";
    case VTDB_CRC_FAILED:
      return "CRC32 failed";
    case VTDB_READ_ERROR:
      return "Read error";
    case VTDB_INIT_ERROR:
      return "Initialization error";
    case VTDB_READ_WRITE_ERROR:
      return "Read/write error";
    // VTDB_HEADER_UNREADABLE has no text of its own and ends up here, as does VTDB_OK.
    default:
      return "Internal error";
  }
}

int VtdbWriter::AddRecord(std::string_view name, const std::vector<uint8_t>& payload, uint32_t coding) {
  if (name.empty() || payload.size() > static_cast<size_t>(kVtdbMaxDecodedSize)) return VTDB_INIT_ERROR;
  // Duplicates are judged on the cut, upper-case name, so two long names that share their first 31
  // bytes collide just like names differing in case.
  std::string up = UpperName(name);
  for (const Rec& r : recs_)
    if (r.name == up) return VTDB_RECORD_EXISTS;
  Rec r;
  r.name = up;
  r.coding = coding;
  // Taken over the bytes before coding, because the reader checks the CRC after decoding.
  r.crc = VtdbCrc32(payload.data(), payload.size());
  r.decoded_size = static_cast<int32_t>(payload.size());
  if (!VtdbEncodeBlock(payload.data(), payload.size(), coding, r.coded)) return VTDB_INIT_ERROR;
  recs_.push_back(std::move(r));
  return VTDB_OK;
}

// Positions follow from the sizes written so far. Two records with 10 and 20 coded bytes start at
// 64 and 138 (64 + 64 + 10); the table follows at 222 (138 + 64 + 20), and its two entries end the
// file at 350.
std::vector<uint8_t> VtdbWriter::Build() const {
  ByteWriter w;
  std::vector<uint8_t> head = EmptyArchive(signature_);
  w.Bytes(head.data(), head.size());
  std::vector<int32_t> offsets;
  for (const Rec& r : recs_) {
    int32_t off = static_cast<int32_t>(w.Size());
    offsets.push_back(off);
    WriteEntry(w, r.name, r.coding, off, r.crc, static_cast<int32_t>(kVtdbHeaderSize + r.coded.size()), r.decoded_size);
    w.Bytes(r.coded.data(), r.coded.size());
  }
  int32_t table = static_cast<int32_t>(w.Size());
  for (size_t i = 0; i < recs_.size(); ++i) {
    const Rec& r = recs_[i];
    WriteEntry(w, r.name, r.coding, offsets[i], r.crc, static_cast<int32_t>(kVtdbHeaderSize + r.coded.size()),
               r.decoded_size);
  }
  std::vector<uint8_t> out = w.Take();
  // The count and the table offset go over the zero count and the default offset from
  // EmptyArchive. Writing them through a ByteWriter gives them the same byte order as the rest of
  // the file.
  ByteWriter patch;
  patch.I32(static_cast<int32_t>(recs_.size()));
  patch.I32(table);
  std::memcpy(out.data() + 12, patch.Data().data(), 8);
  return out;
}

int VtdbWriter::Save(const std::string& path) const {
  std::vector<uint8_t> data = Build();
  if (!WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size())))
    return VTDB_READ_WRITE_ERROR;
  return VTDB_OK;
}

}  // namespace vrl
