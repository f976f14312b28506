// Arithmetic as the game defines it: Round halves to even, a seedable Random
// with Random(0) = 0, and wrap-safe comparison of millisecond tick counts.
#pragma once
#include <cmath>
#include <cstdint>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace vrl {

namespace math_detail {
// A whole-valued real as an integer: 0 when not finite, held at the ends
// of the range.
inline int64_t Clamp64(double v) {
  // One comparison answers the usual case: finite and well inside the
  // range (NaN fails it and takes the slow way).
  if (std::fabs(v) < 9.2e18) return static_cast<int64_t>(v);
  if (!std::isfinite(v)) return 0;
  return v > 0 ? INT64_MAX : INT64_MIN;
}
inline int32_t Clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The nearest whole value, halves to the even neighbour, without a call
// into the maths library: adding and taking away 2^52 leaves no fraction
// (the addition rounds to nearest, ties to even; the game never changes the
// rounding mode). Values of 2^52 and beyond are whole already; NaN and the
// infinities pass through.
inline double RoundHalfEven(double v) {
  constexpr double kTwo52 = 4503599627370496.0;
  const double a = std::fabs(v);
  if (!(a < kTwo52)) return v;
  return std::copysign((a + kTwo52) - kTwo52, v);
}
}  // namespace math_detail

// These run for every cell probe and every object of every frame, so they
// are inline.

// Nearest integer, halves to the even neighbour. A non-finite or
// out-of-range value gives 0 rather than undefined behaviour.
// Below 2^52 (and below 2^31 for the 32-bit form) the processor's
// conversion in the default rounding mode gives the same nearest-even whole
// number in one instruction; everything else takes the exact slow way.
inline int64_t Round(double v) {
#if defined(__x86_64__)
  if (std::fabs(v) < 4503599627370496.0) return _mm_cvtsd_si64(_mm_set_sd(v));
#endif
  return math_detail::Clamp64(math_detail::RoundHalfEven(v));
}
inline int32_t Round32(double v) {
#if defined(__x86_64__)
  if (std::fabs(v) < 2147483647.0) return _mm_cvtsd_si32(_mm_set_sd(v));
#endif
  return math_detail::Clamp32(Round(v));
}
// Drops the fraction (toward zero), with the same guard. The conversion
// itself truncates toward zero, so no rounding call is needed.
inline int64_t Trunc(double v) { return math_detail::Clamp64(v); }
inline int32_t Trunc32(double v) {
  if (std::fabs(v) < 2147483648.0) return static_cast<int32_t>(v);
  return math_detail::Clamp32(Trunc(v));
}

// The game's random generator: a 32-bit linear congruential sequence.
void SetRandomSeed(uint32_t seed);
uint32_t GetRandomSeed();
// Uniform integer 0..n-1; Random(0) and negative n give 0.
int32_t Random(int32_t n);
// Uniform real in [0, 1).
double RandomReal();

// Ticks are 32-bit millisecond counts that wrap around.
inline int32_t TickDiff(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }
// True when tick a lies after tick b (or equals it, for TickReached).
inline bool TickAfter(uint32_t a, uint32_t b) { return TickDiff(a, b) > 0; }
inline bool TickReached(uint32_t now, uint32_t deadline) { return TickDiff(now, deadline) >= 0; }

// Integer div and mod that truncate toward zero, as the rules use them.
inline int32_t Div(int32_t a, int32_t b) { return b == 0 ? 0 : a / b; }
inline int32_t Mod(int32_t a, int32_t b) { return b == 0 ? 0 : a % b; }

}  // namespace vrl
