/*
 * Steps through a byte stream one record at a time, checking each size against the bytes left
 * before handing out a pointer. The header gives the kind, the kind's row gives the payload size,
 * and a decoder is run only where that size varies. The payload in RawRecord points into the
 * caller's data, so it is good only while that data stays in place.
 */
#include "game/demo/record_stream.h"

#include <string>

namespace vrl {

namespace {

// The size of a record of variable length (a chat line says its own
// length), read by its own decoder; false when the data ends inside it.
bool VariableRecordSize(uint8_t kind, const uint8_t* payload, size_t rest, size_t& need) {
  bool whole = false;
  VisitRecordKind(kind, [&](auto tag) {
    using R = typename decltype(tag)::type;
    if constexpr (!FixedLayout<R>) {
      R rec;
      whole = DecodeRecord(payload, rest, rec, &need);
    }
  });
  return whole;
}

}  // namespace

RecordStep NextRecord(const uint8_t* data, size_t size, size_t& pos, RawRecord& out) {
  if (pos >= size) return RecordStep::kEnd;
  ByteReader r(data + pos, size - pos);
  DemoRecordHeader h;
  const bool frame_ok = h.Read(r);
  // Shortness is tested before the clock: with 3 bytes left the header is incomplete and its frame
  // means nothing.
  if (!r.Ok()) return RecordStep::kCutShort;
  if (!frame_ok) return RecordStep::kBadHeader;
  const RecordRow* row = FindRecordRow(h.kind);
  if (row == nullptr) {
    // The header is handed out here too, so that the caller can name the kind.
    out.header = h;
    return RecordStep::kUnknownKind;
  }
  const size_t rest = size - pos - DemoRecordHeader::kSize;
  const uint8_t* payload = data + pos + DemoRecordHeader::kSize;
  size_t need = row->min_bytes;
  if (row->min_bytes != row->max_bytes && !VariableRecordSize(h.kind, payload, rest, need))
    return RecordStep::kCutShort;
  if (rest < need) return RecordStep::kCutShort;
  out.header = h;
  out.payload = payload;
  out.size = need;
  pos += DemoRecordHeader::kSize + need;
  return RecordStep::kRecord;
}

std::string RecordStepText(RecordStep step, uint8_t kind) {
  switch (step) {
    case RecordStep::kRecord:
    case RecordStep::kEnd:
      return "end of the demo";
    case RecordStep::kUnknownKind:
      return "unknown record kind " + std::to_string(kind);
    case RecordStep::kCutShort:
      return "the last record is cut short";
    case RecordStep::kBadHeader:
      return "a record's clock is out of range";
  }
  return "unreadable record";
}

}  // namespace vrl
