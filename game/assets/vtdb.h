// The graphics archive: a file of named records, each stored coded (plain or
// bzip2) and protected by a CRC-32 of its decoded bytes. Graphics archives
// carry the signature "VTDB", bitmap fonts "AFNX".
//
// TVTDb is the reader; VtdbWriter builds archives (the base data builder and
// the tests use it). Record decoding and the CRC are compiled in.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrl {

constexpr uint32_t kVtdbSignature = 0x42445456;  // "VTDB"
constexpr uint32_t kAfnxSignature = 0x584E4641;  // "AFNX"
constexpr int kVtdbHeaderSize = 64;
constexpr int kVtdbEntrySize = 64;
constexpr size_t kVtdbNameMax = 31;

// Coding types of record payloads (low byte of the entry's coding word).
constexpr uint32_t kCodingStored = 0;
constexpr uint32_t kCodingBzip2 = 1;
// The block size the writer codes bzip2 records with, in units of 100 kB
// (1 to 9). bzip2 decodes a whole block before its first byte comes out, so
// a look at a record's header (VtdbDecodePrefix, done for every picture at
// start-up) costs one block: the smallest blocks make it cheapest. Any
// block size reads back.
constexpr int kVtdbBzip2BlockSize = 1;

// Ceiling for one decoded record and for one stored payload: a damaged size
// field must not make the reader allocate without bound.
constexpr int64_t kVtdbMaxDecodedSize = 64ll << 20;
constexpr int64_t kVtdbMaxEntries = 65536;

enum VtdbError : int {
  VTDB_OK = 0,
  VTDB_INVALID_SIGNATURE = -1,
  VTDB_RECORD_EXISTS = -2,
  VTDB_CALLING_ERROR = -3,
  VTDB_INCOMPATIBLE = -4,
  VTDB_NOT_FOUND = -5,
  VTDB_CORRUPT = -6,
  VTDB_CRC_FAILED = -7,
  VTDB_READ_ERROR = -8,
  VTDB_INIT_ERROR = -9,
  VTDB_HEADER_UNREADABLE = -11,
  VTDB_READ_WRITE_ERROR = -127,
};

enum class TOpenModes { opUpdate, opOverwrite, opReadOnly };

struct TVTDbEntry {
  std::string name;          // as stored (up to 31 characters)
  uint32_t coding = 0;       // coding type word
  int32_t offset = 0;        // file offset of the record header
  uint32_t crc = 0;          // CRC-32 of the decoded payload
  int32_t stored_size = 0;   // 64 + coded payload size
  int32_t decoded_size = 0;  // decoded payload size
};

// The CRC-32 the archive uses: the reflected polynomial 0xEDB88320 with
// initial value and final xor 0xFFFFFFFF.
uint32_t VtdbCrc32(const void* data, size_t size);

// Decodes a payload by coding type into at most `max_out` bytes. False for
// an unknown coding type, a damaged stream or output beyond `max_out`.
bool VtdbDecodeBlock(const uint8_t* in, size_t in_size, uint32_t coding, size_t max_out, std::vector<uint8_t>& out);
// Decodes only the first `count` bytes of a payload (fewer when it is
// shorter): a look at a record's header without decoding the rest. False
// for an unknown coding type or a damaged start of the stream.
bool VtdbDecodePrefix(const uint8_t* in, size_t in_size, uint32_t coding, size_t count, std::vector<uint8_t>& out);
// Encodes a payload (bzip2 in blocks of kVtdbBzip2BlockSize x 100 kB for
// kCodingBzip2).
bool VtdbEncodeBlock(const uint8_t* in, size_t in_size, uint32_t coding, std::vector<uint8_t>& out);

class TVTDb {
 public:
  TVTDb() = default;  // signature "VTDB", opUpdate, no file, empty table

  std::string FileName;
  TOpenModes OpenMode = TOpenModes::opUpdate;
  uint32_t Signature = kVtdbSignature;

  // By OpenMode: opUpdate reads the table when the file exists and else
  // writes an empty archive; opOverwrite writes an empty archive; opReadOnly
  // reads the table. 0 or an error code.
  int Open();
  // Writes an empty archive over the file (-9 on any failure).
  int CreateArchive();
  // Reads the header and the entry table into memory (0, -8 or -1).
  int ReadTable();
  int RecordCount() const { return static_cast<int>(table_.size()); }
  const std::vector<TVTDbEntry>& Table() const { return table_; }
  float HeaderFloat() const { return header_float_; }
  float Version() const { return version_; }
  int64_t FileSize() const { return file_size_; }

  // Reads one record by name afresh from the file, decodes it and checks its
  // CRC. 0 or an error code; on failure `out` is left empty.
  int ReadRecord(std::string_view name, std::vector<uint8_t>& out, uint8_t& coding) const;
  int ReadRecordStr(std::string_view name, std::vector<uint8_t>& out) const;
  // The first `count` decoded bytes of a record (fewer when it is shorter)
  // and the decoded size its entry gives, found and checked as ReadRecord
  // does, except for the CRC, which needs the whole record: a look at a
  // record's header. 0 or an error code; on failure `out` is left empty.
  int ReadRecordPrefix(std::string_view name, size_t count, std::vector<uint8_t>& out, int32_t& decoded_size) const;

  static const char* ErrorText(int code);

 private:
  // Finds a record afresh in the file and reads its coded payload; the
  // record's own header must agree with its entry. 0 or an error code.
  int ReadPayload(std::string_view name, TVTDbEntry& entry, std::vector<uint8_t>& payload) const;

  std::vector<TVTDbEntry> table_;
  float header_float_ = 0, version_ = 0;
  int64_t file_size_ = 0;
};

// Builds an archive in memory and writes it in one go. Records are laid out
// in the order they were added; the output depends only on the input.
class VtdbWriter {
 public:
  explicit VtdbWriter(uint32_t signature = kVtdbSignature) : signature_(signature) {}
  // -2 when a record of that name (case-insensitive) exists, -9 for an
  // empty name or a failed encoding.
  int AddRecord(std::string_view name, const std::vector<uint8_t>& payload, uint32_t coding = kCodingBzip2);
  std::vector<uint8_t> Build() const;
  // -127 when the file cannot be written.
  int Save(const std::string& path) const;

 private:
  struct Rec {
    std::string name;
    uint32_t coding;
    uint32_t crc;
    int32_t decoded_size;
    std::vector<uint8_t> coded;
  };
  uint32_t signature_;
  std::vector<Rec> recs_;
};

}  // namespace vrl
