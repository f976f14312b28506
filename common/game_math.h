// Arithmetic as the game defines it: Round halves to even, a seedable Random
// with Random(0) = 0, and wrap-safe comparison of millisecond tick counts.
#pragma once
#include <cmath>
#include <cstdint>

namespace vrl {

// Nearest integer, halves to the even neighbour. A non-finite or
// out-of-range value gives 0 rather than undefined behaviour.
int64_t Round(double v);
int32_t Round32(double v);
// Drops the fraction (toward zero), with the same guard.
int64_t Trunc(double v);
int32_t Trunc32(double v);

// The game's random generator: a 32-bit linear congruential sequence.
void SetRandomSeed(uint32_t seed);
uint32_t GetRandomSeed();
// Uniform integer 0..n-1; Random(0) and negative n give 0.
int32_t Random(int32_t n);
// Uniform real in [0, 1).
double RandomReal();

// Ticks are 32-bit millisecond counts that wrap around.
inline int32_t TickDiff(uint32_t later, uint32_t earlier) {
  return static_cast<int32_t>(later - earlier);
}
// True when tick a lies after tick b (or equals it, for TickReached).
inline bool TickAfter(uint32_t a, uint32_t b) { return TickDiff(a, b) > 0; }
inline bool TickReached(uint32_t now, uint32_t deadline) { return TickDiff(now, deadline) >= 0; }

// Integer div and mod that truncate toward zero, as the rules use them.
inline int32_t Div(int32_t a, int32_t b) { return b == 0 ? 0 : a / b; }
inline int32_t Mod(int32_t a, int32_t b) { return b == 0 ? 0 : a % b; }

}  // namespace vrl
