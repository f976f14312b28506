// The field words of net_messages.def and demo_records.def, and the small
// helpers that expand a row's list of names. protocol.h includes the tables
// once per expansion, each time with its own VRL_FIELD; the words below all
// end in VRL_FIELD(name, field type).
#pragma once

// The two tables (a check of the tables' own rules builds with others).
#ifndef VRL_NET_MESSAGES_DEF
#define VRL_NET_MESSAGES_DEF "game/protocol/net_messages.def"
#endif
#ifndef VRL_DEMO_RECORDS_DEF
#define VRL_DEMO_RECORDS_DEF "game/protocol/demo_records.def"
#endif

// Fields (see field_codecs.h for what each checks).
#define VRL_U8(name, lo, hi) VRL_FIELD(name, ::vrl::field::U8<lo, hi>)
#define VRL_U16(name, lo, hi) VRL_FIELD(name, ::vrl::field::U16<lo, hi>)
#define VRL_I16(name, lo, hi) VRL_FIELD(name, ::vrl::field::I16<lo, hi>)
#define VRL_U32(name, lo, hi) VRL_FIELD(name, ::vrl::field::U32<lo, hi>)
#define VRL_I32(name, lo, hi) VRL_FIELD(name, ::vrl::field::I32<lo, hi>)
// A player's or an object's 16-bit id; 0 names none.
#define VRL_ID(name) VRL_FIELD(name, ::vrl::field::U16<0, 65535>)
// A map cell's column or row: 0..250 (the grid has at most 251 of each);
// a receiver also holds it to the loaded map.
#define VRL_COLUMN(name) VRL_FIELD(name, ::vrl::field::Cell<::vrl::field::MapAxis::Column>)
#define VRL_ROW(name) VRL_FIELD(name, ::vrl::field::Cell<::vrl::field::MapAxis::Row>)
// A rounded pixel coordinate in a 16-bit word, as the world writes it
// (signed, held to the word's ends).
#define VRL_PIXEL(name) VRL_FIELD(name, ::vrl::field::I16<-32768, 32767>)
// A single-precision position, velocity or angle: any finite value.
#define VRL_F32(name) VRL_FIELD(name, ::vrl::field::Float)
// A packed velocity: float64 holding a whole number 0..65535.
#define VRL_VELOCITY(name) VRL_FIELD(name, ::vrl::field::PackedVelocity)
// A short string in a fixed field of 1 + capacity bytes.
#define VRL_TEXT(name, capacity) VRL_FIELD(name, ::vrl::field::Text<capacity>)
// Bytes no reader looks at.
#define VRL_SPARE(name, bytes) VRL_FIELD(name, ::vrl::field::Spare<bytes>)

// A row's names are one name, or two in parentheses when the kind is
// known by two: (MMP_REWARD, MMP_PAIN).
#define VRL_PROTO_UNPAREN(...) __VA_ARGS__
#define VRL_PROTO_CAT_(a, b) a##b
#define VRL_PROTO_CAT(a, b) VRL_PROTO_CAT_(a, b)
#define VRL_PROTO_COUNT_(_1, _2, n, ...) n
#define VRL_PROTO_COUNT(...) VRL_PROTO_COUNT_(__VA_ARGS__, 2, 1, 0)

// Enumerators: `MMP_A = value,` or `MMP_A = value, MMP_B = value,`.
#define VRL_PROTO_ENUMERATORS(value, names) VRL_PROTO_ENUMERATORS_(value, VRL_PROTO_UNPAREN names)
#define VRL_PROTO_ENUMERATORS_(value, ...) \
  VRL_PROTO_CAT(VRL_PROTO_ENUMERATOR_, VRL_PROTO_COUNT(__VA_ARGS__))(value, __VA_ARGS__)
#define VRL_PROTO_ENUMERATOR_1(value, a) a = (value),
#define VRL_PROTO_ENUMERATOR_2(value, a, b) a = (value), b = (value),

// The names as two strings: "MMP_A", "" or "MMP_A", "MMP_B".
#define VRL_PROTO_NAME_STRINGS(names) VRL_PROTO_NAME_STRINGS_(VRL_PROTO_UNPAREN names)
#define VRL_PROTO_NAME_STRINGS_(...) VRL_PROTO_CAT(VRL_PROTO_NAME_STRING_, VRL_PROTO_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define VRL_PROTO_NAME_STRING_1(a) #a, ""
#define VRL_PROTO_NAME_STRING_2(a, b) #a, #b
