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
    if (paced_ && have_last_ && counter < last_ + frequency / fps_) return 0;
    last_ = counter;
    have_last_ = true;
    if (stretch_ms_ == 0) {
      AdvanceFixedClock(20);
      if (tick != nullptr) tick(ctx);
      return 1;
    }
    // A long pass: the ticks a real pass that long owes, on one clock.
    const uint32_t ms = stretch_ms_;
    stretch_ms_ = 0;
    AdvanceFixedClock(ms);
    debt_ = std::min(debt_ + static_cast<double>(fps_) / PassRate(ms, 1000), 8.0);
    const int owed = static_cast<int>(debt_);
    debt_ -= owed;
    for (int i = 0; i < owed && MayProcess; ++i) {
      ticks_left_ = owed - 1 - i;
      if (tick != nullptr) tick(ctx);
      ++calls;
    }
    ticks_left_ = 0;
    return calls;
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
    ticks_left_ = owed - 1 - i;
    if (tick != nullptr) tick(ctx);
    ++calls;
  }
  ticks_left_ = 0;
  debt_ -= owed;
  due_ += owed * period;
  // Far behind the schedule (a stall the debt was cut for, a long pause):
  // it starts again from now.
  if (due_ + 8 * period < static_cast<double>(counter)) due_ = static_cast<double>(counter) + period;
  return calls;
}

double TPowerTimer::SecondsToNextTick(uint64_t counter, uint64_t frequency) const {
  constexpr double kNap = 0.001;
  if (fixed_ && MayProcess) {
    if (!paced_ || !have_last_ || frequency == 0) return 0;
    const double due = static_cast<double>(last_) + static_cast<double>(frequency) / fps_;
    return std::clamp((due - static_cast<double>(counter)) / static_cast<double>(frequency), 0.0, 1.0);
  }
  if (!MayProcess || frequency == 0) return kNap;
  if (!have_due_) return 0;
  const double freq = static_cast<double>(frequency);
  double wake = due_;
  // The next pass runs a tick only when its rounded rate brings the debt to
  // a whole tick: that rate must not exceed the highest one whose share
  // still reaches it, so the pass must not come sooner after the last one
  // than a gap that rounds to that rate. Waking at the due mark alone can
  // come a fraction early and cost a second, short wait.
  if (have_last_ && debt_ < 1) {
    double max_rate = std::floor(fps_ / (1 - debt_));
    if (max_rate > 1 && debt_ + fps_ / max_rate < 1) max_rate -= 1;
    wake = std::max(wake, static_cast<double>(last_) + freq / (max_rate + 0.45));
  }
  const double ahead = (wake - static_cast<double>(counter)) / freq;
  return std::clamp(ahead, 0.0, 1.0);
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
