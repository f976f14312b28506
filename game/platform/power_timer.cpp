#include "game/platform/power_timer.h"

#include <SDL_timer.h>

#include <algorithm>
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
  const double period = static_cast<double>(frequency) / fps_;
  if (!have_due_) {
    due_ = static_cast<double>(have_last_ ? last_ : counter) + period;
    have_due_ = true;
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
  due_ += owed * period;
  // Far behind the schedule (a stall the debt was cut for, a long pause):
  // it starts again from now.
  if (due_ + 8 * period < static_cast<double>(counter)) due_ = static_cast<double>(counter) + period;
  return calls;
}

double TPowerTimer::SecondsToNextTick(uint64_t counter, uint64_t frequency) const {
  constexpr double kNap = 0.001;
  if (fixed_ && MayProcess) return 0;
  if (!MayProcess || frequency == 0) return kNap;
  if (!have_due_) return 0;
  const double ahead = (due_ - static_cast<double>(counter)) / static_cast<double>(frequency);
  if (ahead > 0) return std::min(ahead, 1.0);
  // Due, but the last pass's rounded rate left the debt short of a tick:
  // the time the debt still needs, as the passes add it up.
  const double since = have_last_ && counter >= last_ ? static_cast<double>(counter - last_) : 0;
  const double short_by = (1 - debt_) / fps_ - since / static_cast<double>(frequency);
  return std::clamp(short_by, 0.0, kNap);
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
