// Walking the records of a demo stream: each is a 4-byte header (frame,
// second, kind) and a payload whose size the kind fixes (a chat line says
// its own length). A kind without a known size cannot be stepped over, so
// the walk stops there rather than read what follows as records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/protocol/protocol.h"

namespace vrl {

enum class RecordStep {
  kRecord,       // `out` holds the next record; pos stands behind it
  kEnd,          // the stream ended cleanly after the last record
  kUnknownKind,  // the header names a kind without a known size
  kCutShort,     // the stream ends inside a header or a payload
  kBadHeader,    // the header's frame is past the clock's 50
};

struct RawRecord {
  DemoRecordHeader header;
  const uint8_t* payload = nullptr;
  size_t size = 0;
};

// Reads the record at `pos`; pos moves only on kRecord.
RecordStep NextRecord(const uint8_t* data, size_t size, size_t& pos, RawRecord& out);
inline RecordStep NextRecord(const std::vector<uint8_t>& stream, size_t& pos, RawRecord& out) {
  return NextRecord(stream.data(), stream.size(), pos, out);
}

// One English phrase for a stop of the walk ("unknown record kind 90").
std::string RecordStepText(RecordStep step, uint8_t kind);

}  // namespace vrl
