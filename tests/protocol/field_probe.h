// Helpers of the protocol tests: fill a struct of the tables with values
// inside every field's range, and change one field (by its index in wire
// order) through the struct's field visitor, so every row of both tables is
// probed without naming its fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "game/protocol/protocol.h"

namespace vrltest {

using vrl::field::Check;

// A value inside the field's range that differs from field to field, so a
// swapped or misplaced field shows in the round trip.
struct FillSample {
  size_t index = 0;
  template <class T, class C>
  void operator()(T& v, C, const char*) {
    const size_t i = ++index;
    if constexpr (C::kCheck == Check::Range) {
      const int64_t span = C::kHi - C::kLo + 1;
      v = static_cast<T>(C::kLo + static_cast<int64_t>((i * 2654435761u) % static_cast<uint64_t>(span)));
    } else if constexpr (C::kCheck == Check::Finite) {
      v = 100.25f * static_cast<float>(i) - 7.5f;
    } else if constexpr (C::kCheck == Check::PackedVelocity) {
      v = static_cast<double>(1000 * i + 7);
    } else if constexpr (C::kCheck == Check::Text) {
      const size_t n = (i * 3) % (C::kCapacity + 1);
      v.Assign(std::string(n, static_cast<char>('a' + i % 26)));
      if (C::kCapacity > n) v.chars[C::kCapacity - 1] = static_cast<char>(i);  // a tail byte is kept too
    } else {
      for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<uint8_t>(i * 17 + k);
    }
  }
};

// The number of fields and their names.
struct FieldNames {
  std::vector<std::string> names;
  template <class T, class C>
  void operator()(T&, C, const char* name) {
    names.emplace_back(name);
  }
};

// Runs `change(field, field type)` on the field with the given index.
template <class F>
struct OneField {
  size_t target;
  F change;
  size_t index = 0;
  template <class T, class C>
  void operator()(T& v, C c, const char*) {
    if (index++ == target) change(v, c);
  }
};

template <class S>
S Sample() {
  S s{};
  FillSample fill;
  S::VisitFields(s, fill);
  return s;
}

template <class S>
std::vector<std::string> NamesOf() {
  S s{};
  FieldNames names;
  S::VisitFields(s, names);
  return names.names;
}

template <class S, class F>
void ChangeField(S& s, size_t index, F change) {
  OneField<F> one{index, change};
  S::VisitFields(s, one);
}

// The bytes Write produces.
template <class S>
std::vector<uint8_t> BytesOf(const S& s) {
  vrl::ByteWriter w;
  s.Write(w);
  return w.Take();
}

// Reads a struct back from bytes; false when Read refuses them.
template <class S>
bool ReadBack(const std::vector<uint8_t>& bytes, S& out) {
  vrl::ByteReader r(bytes.data(), bytes.size());
  return out.Read(r);
}

}  // namespace vrltest
