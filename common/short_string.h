// Short string: a length byte and a fixed capacity of characters, as kept in
// records (player names 30, map title and author 70, location names 64).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vrl {

template <size_t Capacity>
struct ShortString {
  static_assert(Capacity >= 1 && Capacity <= 255);
  uint8_t len = 0;
  char chars[Capacity] = {};

  ShortString() = default;
  ShortString(std::string_view s) { Assign(s); }  // NOLINT: implicit on purpose

  // Copies at most Capacity characters; the tail is zeroed so records compare
  // and serialise deterministically.
  void Assign(std::string_view s) {
    len = static_cast<uint8_t>(std::min(s.size(), Capacity));
    if (len != 0) std::memcpy(chars, s.data(), len);  // an empty view may have no data at all
    std::memset(chars + len, 0, Capacity - len);
  }
  ShortString& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  std::string_view View() const { return std::string_view(chars, std::min<size_t>(len, Capacity)); }
  std::string Str() const { return std::string(View()); }
  size_t Size() const { return std::min<size_t>(len, Capacity); }
  bool Empty() const { return len == 0; }
  bool operator==(std::string_view s) const { return View() == s; }
  // A literal: its length is known where the comparison is compiled, so
  // the bytes compare inline (object kinds are told apart this way for
  // every object of every frame).
  template <size_t N>
  bool operator==(const char (&s)[N]) const {
    const size_t n = std::char_traits<char>::length(s);
    return Size() == n && std::memcmp(chars, s, n) == 0;
  }
  static constexpr size_t capacity = Capacity;
};

}  // namespace vrl
