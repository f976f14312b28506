// The field types of the message and record tables: how one field is
// stored in its struct, written and read back. Every struct of the tables
// is the exact image of its bytes: writing what was read gives the same
// bytes again, spare bytes and the unused tail of a text included. Reading
// refuses short data, a value outside the field's range, a float that is
// not finite and a text longer than its capacity.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/byte_io.h"
#include "common/short_string.h"

namespace vrl::field {

// What a field type checks, for the tests and tools that walk the fields.
enum class Check : uint8_t { Range, Finite, PackedVelocity, Text, Spare };

// An integer of the wire type W, valid from Lo to Hi.
template <class W, int64_t Lo, int64_t Hi>
struct Integer {
  static_assert(std::numeric_limits<W>::is_integer);
  static_assert(Lo >= std::numeric_limits<W>::min() && Hi <= std::numeric_limits<W>::max() && Lo <= Hi);
  using Value = W;
  static constexpr Check kCheck = Check::Range;
  static constexpr size_t kBytes = sizeof(W);
  static constexpr int64_t kLo = Lo, kHi = Hi;
  static bool Valid(W v) { return static_cast<int64_t>(v) >= Lo && static_cast<int64_t>(v) <= Hi; }
  static void Put(ByteWriter& w, W v) {
    if constexpr (sizeof(W) == 1) w.U8(static_cast<uint8_t>(v));
    else if constexpr (sizeof(W) == 2) w.U16(static_cast<uint16_t>(v));
    else w.U32(static_cast<uint32_t>(v));
  }
  static bool Get(ByteReader& r, W& v) {
    if constexpr (sizeof(W) == 1) v = static_cast<W>(r.U8());
    else if constexpr (sizeof(W) == 2) v = static_cast<W>(r.U16());
    else v = static_cast<W>(r.U32());
    return r.Ok() && Valid(v);
  }
  static bool Equal(W a, W b) { return a == b; }
};

template <int64_t Lo = 0, int64_t Hi = 255>
using U8 = Integer<uint8_t, Lo, Hi>;
template <int64_t Lo = 0, int64_t Hi = 65535>
using U16 = Integer<uint16_t, Lo, Hi>;
template <int64_t Lo = -32768, int64_t Hi = 32767>
using I16 = Integer<int16_t, Lo, Hi>;
template <int64_t Lo = 0, int64_t Hi = 4294967295>
using U32 = Integer<uint32_t, Lo, Hi>;
template <int64_t Lo = -2147483648LL, int64_t Hi = 2147483647>
using I32 = Integer<int32_t, Lo, Hi>;

// A map cell's column or row: a byte 0..250 (the grid has at most 251 of
// each). Which of the two it is lets a receiver hold it to the loaded map.
enum class MapAxis : uint8_t { Column, Row };
template <MapAxis A>
struct Cell : Integer<uint8_t, 0, 250> {
  static constexpr MapAxis kMapAxis = A;
};

// A single-precision position, velocity or angle: any finite value.
struct Float {
  using Value = float;
  static constexpr Check kCheck = Check::Finite;
  static constexpr size_t kBytes = 4;
  static void Put(ByteWriter& w, float v) { w.F32(v); }
  static bool Get(ByteReader& r, float& v) {
    v = r.F32();
    return r.Ok() && std::isfinite(v);
  }
  // Bitwise, so that -0 and 0 differ as their bytes do.
  static bool Equal(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

// A packed velocity: a float64 holding trunc((v + 5) * 6553.5) of a value v
// held to [-5, 5], so a whole number 0..65535. The struct keeps the stored
// number; Pack and Unpack convert.
struct PackedVelocity {
  using Value = double;
  static constexpr Check kCheck = Check::PackedVelocity;
  static constexpr size_t kBytes = 8;
  static constexpr double kLo = 0, kHi = 65535;
  static bool Valid(double v) { return std::isfinite(v) && v >= kLo && v <= kHi && std::trunc(v) == v; }
  static void Put(ByteWriter& w, double v) { w.F64(v); }
  static bool Get(ByteReader& r, double& v) {
    v = r.F64();
    return r.Ok() && Valid(v);
  }
  static bool Equal(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  static double Pack(double v) {
    if (!std::isfinite(v)) v = 0;
    v = std::fmax(-5.0, std::fmin(5.0, v));
    return std::trunc((v + 5.0) * 6553.5);
  }
  static double Unpack(double stored) { return stored / 6553.5 - 5.0; }
};

// A short string in a fixed field of 1 + N bytes. The tail after the text
// is kept as it came, so the field writes back unchanged; a length byte
// above N is refused.
template <size_t N>
struct Text {
  using Value = ShortString<N>;
  static constexpr Check kCheck = Check::Text;
  static constexpr size_t kBytes = 1 + N;
  static constexpr size_t kCapacity = N;
  static void Put(ByteWriter& w, const Value& v) {
    w.U8(v.len);
    w.Bytes(v.chars, N);
  }
  static bool Get(ByteReader& r, Value& v) {
    v.len = r.U8();
    r.Bytes(v.chars, N);
    return r.Ok() && v.len <= N;
  }
  static bool Equal(const Value& a, const Value& b) { return a.len == b.len && std::memcmp(a.chars, b.chars, N) == 0; }
};

// N bytes that no reader looks at (written with whatever the writer held):
// kept as they came, never refused.
template <size_t N>
struct Spare {
  using Value = std::array<uint8_t, N>;
  static constexpr Check kCheck = Check::Spare;
  static constexpr size_t kBytes = N;
  static void Put(ByteWriter& w, const Value& v) { w.Bytes(v.data(), N); }
  static bool Get(ByteReader& r, Value& v) {
    r.Bytes(v.data(), N);
    return r.Ok();
  }
  static bool Equal(const Value& a, const Value& b) { return a == b; }
};

// The visitors that give every struct of the tables its Write, Read and
// comparison (VisitFields calls them once per field, in wire order).
struct Writer {
  ByteWriter& w;
  template <class T, class C>
  void operator()(const T& value, C, const char*) const {
    C::Put(w, value);
  }
};
struct Reader {
  ByteReader& r;
  bool ok = true;
  template <class T, class C>
  void operator()(T& value, C, const char*) {
    if (ok) ok = C::Get(r, value);
  }
};

}  // namespace vrl::field
