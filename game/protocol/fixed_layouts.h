// One plain struct per fixed layout of net_messages.def (Name + "Msg") and
// demo_records.def (Name + "Record"), with Write, Read, comparison and the
// field visitor; see protocol.h for how they are used.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/byte_io.h"
#include "game/protocol/field_codecs.h"
#include "game/protocol/protocol_kinds.h"
#include "game/protocol/protocol_macros.h"
#include "game/protocol/wire_values.h"

namespace vrl {

// ---- Structs of the fixed layouts ----

#define VRL_PROTO_DECLARE(Type, value, bytes, ...) \
  struct Type {                                    \
    static constexpr uint8_t kKind = (value);      \
    static constexpr size_t kSize = (bytes);       \
    __VA_ARGS__ void Write(ByteWriter& w) const;   \
    bool Read(ByteReader& r);                      \
    template <class Self, class V>                 \
    static void VisitFields(Self& self, V& visit); \
    bool operator==(const Type& other) const;      \
  };
// A derived struct takes its fields, kSize, Write, Read and comparison from Base, and its own
// kKind hides the base's. Base must be complete here, so the row it names has to come earlier.
// Comparison looks at the fields only, not at the kind.
#define VRL_PROTO_DERIVE(Type, value, Base)   \
  struct Type : Base {                        \
    static constexpr uint8_t kKind = (value); \
  };
// The field type is taken as variable arguments because a codec such as U8<0, 3> holds a comma the
// preprocessor would split on. Members are declared in wire order and start value-initialized.
#define VRL_FIELD(name, ...) __VA_ARGS__::Value name{};

// A message row counts its kind byte, kSize does not: a row of 7 bytes gives kSize 6.
#define VRL_MESSAGE(value, Name, names, direction, delivery, filter, bytes, fields) \
  VRL_PROTO_DECLARE(Name##Msg, value, (bytes)-1, fields)
#define VRL_MESSAGE_AS(value, Name, names, direction, delivery, filter, Layout) \
  VRL_PROTO_DERIVE(Name##Msg, value, Layout##Msg)
#include VRL_NET_MESSAGES_DEF

// A record row states the payload alone, so nothing is subtracted.
#define VRL_RECORD(value, Name, names, written, bytes, fields) VRL_PROTO_DECLARE(Name##Record, value, bytes, fields)
#define VRL_RECORD_AS(value, Name, names, written, Layout) VRL_PROTO_DERIVE(Name##Record, value, Layout##Record)
// The base is a message struct, so the message table must be expanded before this one.
#define VRL_RECORD_AS_MESSAGE(value, Name, names, written, Message) VRL_PROTO_DERIVE(Name##Record, value, Message##Msg)
#include VRL_DEMO_RECORDS_DEF
#undef VRL_FIELD

// Every field, in wire order: visit(field, field type, "name").
#define VRL_PROTO_VISIT(Type, ...)                                                 \
  template <class Self, class V>                                                   \
  void Type::VisitFields([[maybe_unused]] Self& self, [[maybe_unused]] V& visit) { \
    __VA_ARGS__                                                                    \
  }
// The empty codec object only carries the field's type to the visitor. Self is deduced const from
// Write and mutable from Read, so one body serves both.
#define VRL_FIELD(name, ...) visit(self.name, __VA_ARGS__{}, #name);
#define VRL_MESSAGE(value, Name, names, direction, delivery, filter, bytes, fields) VRL_PROTO_VISIT(Name##Msg, fields)
#include VRL_NET_MESSAGES_DEF
#define VRL_RECORD(value, Name, names, written, bytes, fields) VRL_PROTO_VISIT(Name##Record, fields)
#include VRL_DEMO_RECORDS_DEF
#undef VRL_FIELD

// Write and Read through the visitors.
#define VRL_PROTO_DEFINE(Type)                   \
  inline void Type::Write(ByteWriter& w) const { \
    field::Writer out{w};                        \
    VisitFields(*this, out);                     \
  }                                              \
  inline bool Type::Read(ByteReader& r) {        \
    field::Reader in{r};                         \
    VisitFields(*this, in);                      \
    return in.ok;                                \
  }
// The fields argument is not used here, so no VRL_FIELD is needed. VisitFields has no early exit:
// Read goes on past a bad field and reports it through in.ok at the end.
#define VRL_MESSAGE(value, Name, names, direction, delivery, filter, bytes, fields) VRL_PROTO_DEFINE(Name##Msg)
#include VRL_NET_MESSAGES_DEF
#define VRL_RECORD(value, Name, names, written, bytes, fields) VRL_PROTO_DEFINE(Name##Record)
#include VRL_DEMO_RECORDS_DEF
#undef VRL_PROTO_DEFINE

#define VRL_PROTO_EQUAL(Type, ...) \
  inline bool Type::operator==([[maybe_unused]] const Type& other) const { return true __VA_ARGS__; }
// The leading && chains fields that have no separator between them, and leaves plain true for a
// layout without fields. The codec's Equal decides what counts as equal.
#define VRL_FIELD(name, ...) &&__VA_ARGS__::Equal(name, other.name)
#define VRL_MESSAGE(value, Name, names, direction, delivery, filter, bytes, fields) VRL_PROTO_EQUAL(Name##Msg, fields)
#include VRL_NET_MESSAGES_DEF
#define VRL_RECORD(value, Name, names, written, bytes, fields) VRL_PROTO_EQUAL(Name##Record, fields)
#include VRL_DEMO_RECORDS_DEF
#undef VRL_FIELD
#undef VRL_PROTO_EQUAL

// The sum starts at 0 so that an empty field list still compiles. A message row of 4 bytes with a
// one-byte and a two-byte field checks 3 == 0 + 1 + 2.
#define VRL_PROTO_SIZE(Type, ...) \
  static_assert(Type::kSize == 0 __VA_ARGS__, #Type ": the stated size is not the sum of its fields");
#define VRL_FIELD(name, ...) +__VA_ARGS__::kBytes
#define VRL_MESSAGE(value, Name, names, direction, delivery, filter, bytes, fields) VRL_PROTO_SIZE(Name##Msg, fields)
#include VRL_NET_MESSAGES_DEF
// Derived records need no check of their own, since they inherit a kSize already checked.
#define VRL_RECORD(value, Name, names, written, bytes, fields) VRL_PROTO_SIZE(Name##Record, fields)
#include VRL_DEMO_RECORDS_DEF
#undef VRL_FIELD
#undef VRL_PROTO_SIZE

#undef VRL_PROTO_DECLARE
#undef VRL_PROTO_DERIVE
#undef VRL_PROTO_VISIT

}  // namespace vrl
