// The wire and the demo stream: the kind enums MMP_ and DDEMO_, one plain
// struct per layout and the tables of kinds, all made from
// net_messages.def and demo_records.def.
//
// Each struct (DamageMsg, FireRailRecord, ...) holds its fields as plain
// numbers in wire order and has
//   kKind          its kind byte
//   kSize          the bytes after the kind byte (fixed layouts)
//   Write(w)       those bytes
//   Read(r)        reads them back; false on short data, a field outside
//                  its range, a float that is not finite or a text longer
//                  than its field
//   VisitFields    calls a visitor with every field, its type and name
//
// Sending:   uint8_t buf[kMaxMessageBytes];
//            const size_t n = EncodeMessage(DamageMsg{...}, buf);
// Receiving: the network's dispatcher reads each message once with
//            DecodeMessage (or field by field, to name what is wrong) and
//            hands the struct to its kind's handler.
// Demo:      EncodeRecord(FireRailRecord{...}, frame, second, buf) writes
//            the header and the payload; DecodeRecord reads a payload.
// The datagrams that carry the messages (bundles, acknowledgements,
// probes) are in datagram_framing.h.
// Nothing here allocates.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "common/byte_io.h"
#include "game/protocol/datagram_framing.h"
#include "game/protocol/fixed_layouts.h"
#include "game/protocol/protocol_kinds.h"
#include "game/protocol/variable_messages.h"

namespace vrl {

// ---- Tables of kinds ----

// One row per message kind of the table (ignored kinds included).
struct MessageRow {
  uint8_t kind;
  const char* name;
  const char* also_named;  // "" when the kind has one name
  Direction direction;
  Delivery delivery;
  SenderFilter filter;
  uint8_t min_bytes, max_bytes;  // with the kind byte; equal for fixed layouts
};
inline constexpr MessageRow kMessageRows[] = {
#define VRL_MESSAGE(value, Name, names, direction, delivery, filter, bytes, fields) \
  {value, VRL_PROTO_NAME_STRINGS(names), Direction::direction, Delivery::delivery, SenderFilter::filter, bytes, bytes},
#define VRL_MESSAGE_AS(value, Name, names, direction, delivery, filter, Layout) \
  {value,                                                                       \
   VRL_PROTO_NAME_STRINGS(names),                                               \
   Direction::direction,                                                        \
   Delivery::delivery,                                                          \
   SenderFilter::filter,                                                        \
   Layout##Msg::kSize + 1,                                                      \
   Layout##Msg::kSize + 1},
#define VRL_MESSAGE_VARIABLE(value, Name, names, direction, delivery, filter, min, max) \
  {value, VRL_PROTO_NAME_STRINGS(names), Direction::direction, Delivery::delivery, SenderFilter::filter, min, max},
#define VRL_MESSAGE_IGNORED(value, filter) \
  {value, "", "", Direction::None, Delivery::None, SenderFilter::filter, 1, kMaxMessageBytes},
#include VRL_NET_MESSAGES_DEF
};

// One row per record kind.
struct RecordRow {
  uint8_t kind;
  const char* name;
  const char* also_named;
  Written written;
  uint16_t min_bytes, max_bytes;  // the payload; equal for fixed layouts
};
inline constexpr RecordRow kRecordRows[] = {
#define VRL_RECORD(value, Name, names, written, bytes, fields) \
  {value, VRL_PROTO_NAME_STRINGS(names), Written::written, bytes, bytes},
#define VRL_RECORD_AS(value, Name, names, written, Layout) \
  {value, VRL_PROTO_NAME_STRINGS(names), Written::written, Layout##Record::kSize, Layout##Record::kSize},
#define VRL_RECORD_AS_MESSAGE(value, Name, names, written, Message) \
  {value, VRL_PROTO_NAME_STRINGS(names), Written::written, Message##Msg::kSize, Message##Msg::kSize},
#define VRL_RECORD_VARIABLE(value, Name, names, written, min, max) \
  {value, VRL_PROTO_NAME_STRINGS(names), Written::written, min, max},
#include VRL_DEMO_RECORDS_DEF
};

namespace protocol_detail {
template <class Row, size_t N>
constexpr bool KindsUnique(const Row (&rows)[N]) {
  for (size_t i = 0; i < N; ++i)
    for (size_t j = i + 1; j < N; ++j)
      if (rows[i].kind == rows[j].kind) return false;
  return true;
}
}  // namespace protocol_detail
static_assert(protocol_detail::KindsUnique(kMessageRows), "net_messages.def gives one kind value twice");

// Message kinds run from 0x00 to the table's highest; higher kinds are
// dropped.
inline constexpr uint8_t kLastMessageKind = [] {
  uint8_t last = 0;
  for (const MessageRow& row : kMessageRows) last = row.kind > last ? row.kind : last;
  return last;
}();
static_assert(protocol_detail::KindsUnique(kRecordRows), "demo_records.def gives one kind value twice");

// The row of a kind, or null for a kind without one.
const MessageRow* FindMessageRow(uint8_t kind);
const RecordRow* FindRecordRow(uint8_t kind);

// ---- Visiting the structs by kind ----

template <class F>
bool VisitRecordKind(uint8_t kind, F&& f) {
  switch (kind) {
#define VRL_RECORD(value, Name, ...)       \
  case value:                              \
    f(std::type_identity<Name##Record>{}); \
    return true;
#define VRL_RECORD_AS(value, Name, ...) VRL_RECORD(value, Name)
#define VRL_RECORD_AS_MESSAGE(value, Name, ...) VRL_RECORD(value, Name)
#define VRL_RECORD_VARIABLE(value, Name, ...) VRL_RECORD(value, Name)
#include VRL_DEMO_RECORDS_DEF
    default:
      return false;
  }
}

// Calls f(std::type_identity<Struct>{}) for every message struct, in table
// order (each kind once).
template <class F>
void ForEachMessage(F&& f) {
#define VRL_MESSAGE(value, Name, ...) f(std::type_identity<Name##Msg>{});
#define VRL_MESSAGE_AS(value, Name, ...) VRL_MESSAGE(value, Name)
#define VRL_MESSAGE_VARIABLE(value, Name, ...) VRL_MESSAGE(value, Name)
#include VRL_NET_MESSAGES_DEF
}

template <class F>
void ForEachRecord(F&& f) {
#define VRL_RECORD(value, Name, ...) f(std::type_identity<Name##Record>{});
#define VRL_RECORD_AS(value, Name, ...) VRL_RECORD(value, Name)
#define VRL_RECORD_AS_MESSAGE(value, Name, ...) VRL_RECORD(value, Name)
#define VRL_RECORD_VARIABLE(value, Name, ...) VRL_RECORD(value, Name)
#include VRL_DEMO_RECORDS_DEF
}

// The struct of every kind a receiver may be handed: the table's, and
// IgnoredMsg<value> for an ignored kind. MessageStruct<value>::type names
// it; a kind without a row names void.
template <uint8_t Kind>
struct MessageStruct {
  using type = void;
};
#define VRL_MESSAGE(value, Name, ...) \
  template <>                         \
  struct MessageStruct<value> {       \
    using type = Name##Msg;           \
  };
#define VRL_MESSAGE_AS(value, Name, ...) VRL_MESSAGE(value, Name)
#define VRL_MESSAGE_VARIABLE(value, Name, ...) VRL_MESSAGE(value, Name)
#define VRL_MESSAGE_IGNORED(value, ...) \
  template <>                           \
  struct MessageStruct<value> {         \
    using type = IgnoredMsg<value>;     \
  };
#include VRL_NET_MESSAGES_DEF

// Calls f(std::type_identity<Struct>{}) with MessageStruct<kind>::type for a
// kind of the table, the ignored ones included; false (and no call) for a
// kind without a row. A kind value given twice in the table fails to compile
// here (two equal case labels).
template <class F>
bool VisitReceivedKind(uint8_t kind, F&& f) {
  switch (kind) {
#define VRL_MESSAGE(value, Name, ...)   \
  case value:                           \
    f(std::type_identity<Name##Msg>{}); \
    return true;
#define VRL_MESSAGE_AS(value, Name, ...) VRL_MESSAGE(value, Name)
#define VRL_MESSAGE_VARIABLE(value, Name, ...) VRL_MESSAGE(value, Name)
#define VRL_MESSAGE_IGNORED(value, ...)         \
  case value:                                   \
    f(std::type_identity<IgnoredMsg<value>>{}); \
    return true;
#include VRL_NET_MESSAGES_DEF
    default:
      return false;
  }
}

template <class>
inline constexpr bool kIsIgnoredMessage = false;
template <uint8_t Kind>
inline constexpr bool kIsIgnoredMessage<IgnoredMsg<Kind>> = true;

// Calls f(std::type_identity<Struct>{}) for the struct of a message kind;
// false (and no call) for an ignored or unknown kind.
template <class F>
bool VisitMessageKind(uint8_t kind, F&& f) {
  bool called = false;
  VisitReceivedKind(kind, [&]<class M>(std::type_identity<M> t) {
    if constexpr (!kIsIgnoredMessage<M>) {
      f(t);
      called = true;
    }
  });
  return called;
}

// A struct of a fixed layout (kSize known) or of a variable one.
template <class T>
concept FixedLayout = requires {
  T::kSize;
};

// ---- Whole messages and records ----

// The kind byte and the struct's bytes into out; the number of bytes, or 0
// when they do not fit (nothing is allocated).
template <class M>
size_t EncodeMessage(const M& m, uint8_t* out, size_t capacity) {
  ByteWriter w(out, capacity);
  w.U8(M::kKind);
  m.Write(w);
  return w.Ok() ? w.Size() : 0;
}
template <class M, size_t N>
size_t EncodeMessage(const M& m, uint8_t (&out)[N]) {
  return EncodeMessage(m, out, N);
}

// Reads a whole message of M's kind: false when the kind byte differs or
// Read refuses the rest. Bytes after the layout are not looked at (as the
// handlers read fixed offsets); `used`, when given, receives the number of
// bytes the message took.
template <class M>
bool DecodeMessage(const uint8_t* data, size_t size, M& out, size_t* used = nullptr) {
  if (data == nullptr || size < 1 || data[0] != M::kKind) return false;
  ByteReader r(data + 1, size - 1);
  if (!out.Read(r)) return false;
  if (used) *used = 1 + r.Pos();
  return true;
}

// The header of a demo record: the match clock when it was written and the
// record's kind.
struct DemoRecordHeader {
  static constexpr size_t kSize = 4;
  uint8_t frame = 0;    // GameFrames, 0..50
  uint16_t second = 0;  // GameSeconds
  uint8_t kind = 0;
  void Write(ByteWriter& w) const {
    w.U8(frame);
    w.U16(second);
    w.U8(kind);
  }
  bool Read(ByteReader& r) {
    frame = r.U8();
    second = r.U16();
    kind = r.U8();
    return r.Ok() && frame <= 50;
  }
  bool operator==(const DemoRecordHeader&) const = default;
};

// Header and payload of a record into out; the number of bytes, or 0 when
// they do not fit.
template <class R>
size_t EncodeRecord(const R& rec, uint8_t frame, uint16_t second, uint8_t* out, size_t capacity) {
  ByteWriter w(out, capacity);
  DemoRecordHeader{frame, second, R::kKind}.Write(w);
  rec.Write(w);
  return w.Ok() ? w.Size() : 0;
}
template <class R, size_t N>
size_t EncodeRecord(const R& rec, uint8_t frame, uint16_t second, uint8_t (&out)[N]) {
  return EncodeRecord(rec, frame, second, out, N);
}
// The payload alone (what follows the header).
template <class R>
size_t EncodeRecordPayload(const R& rec, uint8_t* out, size_t capacity) {
  ByteWriter w(out, capacity);
  rec.Write(w);
  return w.Ok() ? w.Size() : 0;
}

// Reads a record's payload (the bytes after its header).
template <class R>
bool DecodeRecord(const uint8_t* payload, size_t size, R& out, size_t* used = nullptr) {
  ByteReader r(payload, size);
  if (!out.Read(r)) return false;
  if (used) *used = r.Pos();
  return true;
}

}  // namespace vrl
