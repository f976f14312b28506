#include "game/platform/power_timer.h"

#include <SDL_timer.h>

#include <cmath>

namespace vrl {

int32_t TPowerTimer::PassRate(uint64_t elapsed, uint64_t frequency) {
  if (elapsed == 0) return 2147483647;
  const double rate = std::nearbyint(static_cast<double>(frequency) / static_cast<double>(elapsed));
  if (!(rate < 2147483647.0)) return 2147483647;
  return static_cast<int32_t>(rate);
}

int TPowerTimer::Pass(uint64_t counter, uint64_t frequency, TickFn tick, void* ctx) {
  if (!MayProcess) return 0;
  int calls = 0;
  if (fixed_) {
    last_ = counter;
    have_last_ = true;
    AdvanceFixedClock(20);
    if (tick != nullptr) tick(ctx);
    return 1;
  }
  const uint64_t elapsed = have_last_ && counter >= last_ ? counter - last_ : 0;
  last_ = counter;
  have_last_ = true;
  const int32_t rate = PassRate(elapsed, frequency);
  if (rate != 0) debt_ += static_cast<double>(fps_) / rate;
  else debt_ = 1.0;
  if (debt_ > 8.0) debt_ = 8.0;
  const int owed = static_cast<int>(debt_);
  for (int i = 0; i < owed && MayProcess; ++i) {
    if (tick != nullptr) tick(ctx);
    ++calls;
  }
  debt_ -= owed;
  return calls;
}

namespace {
bool g_fixed = false;
uint32_t g_fixed_ms = 1000;
}  // namespace

uint32_t GetTickCount() {
  if (g_fixed) return g_fixed_ms;
  return static_cast<uint32_t>(SDL_GetTicks64());
}

void UseFixedClock(bool on) { g_fixed = on; }
bool FixedClockInUse() { return g_fixed; }
void AdvanceFixedClock(uint32_t ms) { g_fixed_ms += ms; }
uint64_t PerformanceCounter() { return SDL_GetPerformanceCounter(); }
uint64_t PerformanceFrequency() { return SDL_GetPerformanceFrequency(); }

}  // namespace vrl
