// Short texts formatted into a fixed buffer, so that drawing a frame
// allocates nothing.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string_view>

namespace vrl {

template <size_t N>
struct FixedText {
  char chars[N];
  std::string_view View() const { return chars; }
};

// printf-style into a buffer of N characters; longer texts are cut.
template <size_t N, typename... Args>
FixedText<N> FormatFixed(const char* format, Args... args) {
  FixedText<N> t{};
  std::snprintf(t.chars, sizeof t.chars, format, args...);
  return t;
}

}  // namespace vrl
