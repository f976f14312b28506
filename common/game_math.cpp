/*
 * Both draws step one shared 32-bit state, so the same seed and call order repeat the same
 * numbers.
 */
#include "common/game_math.h"

#include <cstdlib>

namespace vrl {
namespace {
uint32_t g_seed = 0;
bool g_seed_from_env = [] {
  if (const char* s = std::getenv("VRL_SEED")) g_seed = static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
  return true;
}();
}  // namespace

void SetRandomSeed(uint32_t seed) { g_seed = seed; }
uint32_t GetRandomSeed() { return g_seed; }

int32_t Random(int32_t n) {
  (void)g_seed_from_env;
  // Steps before n is checked, so Random(0) still advances the sequence.
  g_seed = g_seed * 134775813u + 1u;
  if (n <= 0) return 0;
  // The product's high half scales the state: 0x80000000 with n = 6 gives 3.
  return static_cast<int32_t>((static_cast<uint64_t>(g_seed) * static_cast<uint32_t>(n)) >> 32);
}

double RandomReal() {
  g_seed = g_seed * 134775813u + 1u;
  return static_cast<double>(g_seed) / 4294967296.0;
}

}  // namespace vrl
