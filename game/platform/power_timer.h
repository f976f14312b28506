// The frame timer, TPowerTimer: run from the idle time of the main loop, it
// owes FPS ticks per second of wall-clock time. Each idle pass measures the
// time since the previous pass, adds the ticks owed to a fractional debt,
// cuts the debt to eight and calls the frame routine once per whole tick.
// A pass two seconds or more after the previous one runs exactly one tick.
//
// With the fixed clock (VRL_FIXED_CLOCK) every pass runs exactly one tick,
// and each tick advances the millisecond clock (GetTickCount) by 20; paced,
// a pass sooner than one period after the previous one runs none. A pass
// can be made long, for tests: it then advances the clock by its length
// once and runs the ticks a real clock owes for that time (at most eight),
// back to back.
//
// Between passes the main loop may sleep until the next tick is due
// (SecondsToNextTick). Ticks fall due one period apart from the start: a
// loop that wakes on that schedule runs exactly FPS ticks a second, as
// each pass's rounded rate then gives one whole tick per wake-up and a
// late wake-up is made up by the next one.
#pragma once
#include <cstdint>

namespace vrl {

class TPowerTimer {
 public:
  using TickFn = void (*)(void* ctx);

  int FPS() const { return fps_; }
  // Values outside 1..240 are ignored.
  void SetFPS(int fps) {
    if (fps >= 1 && fps <= 240) fps_ = fps;
  }
  bool MayProcess = false;

  // Sets the time of the "previous pass" (start of the run).
  void Start(uint64_t counter) {
    last_ = counter;
    have_last_ = true;
    have_due_ = false;
  }

  // One idle pass at performance counter `counter` (ticking at `frequency`
  // per second). Calls `tick` once per whole tick owed, at most eight, while
  // MayProcess stays on. Returns the number of calls made. While MayProcess
  // is off the pass does nothing at all, not even measure.
  int Pass(uint64_t counter, uint64_t frequency, TickFn tick, void* ctx);

  // The pass rate (passes per second) for a gap of `elapsed` counts:
  // frequency / elapsed rounded half to even; 2147483647 for no gap.
  static int32_t PassRate(uint64_t elapsed, uint64_t frequency);

  // How long the main loop may sleep after a pass at `counter` before the
  // next pass: until the next tick falls due and the pass there will owe a
  // whole tick by its rounded rate. While the timer is stopped, a short nap
  // of a millisecond; with the fixed clock no sleep at all.
  double SecondsToNextTick(uint64_t counter, uint64_t frequency) const;

  // While a pass runs its ticks: how many more it runs after the current
  // one (0 in the last, and in a fixed clock's single tick).
  int TicksLeftInPass() const { return ticks_left_; }

  // With the fixed clock: the next pass comes `ms` (1..1000) after the
  // previous one instead of 20.
  void StretchNextPass(uint32_t ms) { stretch_ms_ = ms >= 1 && ms <= 1000 ? ms : 0; }

  double Debt() const { return debt_; }
  void SetFixedClock(bool on) { fixed_ = on; }
  // With the fixed clock: a pass comes no sooner than one period after the
  // one before, so the clock never runs ahead of the wall clock (another
  // program the game talks to has at least the time the clock says).
  void SetPaced(bool on) { paced_ = on; }
  bool FixedClock() const { return fixed_; }

 private:
  int fps_ = 50;
  double debt_ = 0;
  int ticks_left_ = 0;
  uint32_t stretch_ms_ = 0;
  uint64_t last_ = 0;
  bool have_last_ = false;
  bool fixed_ = false;
  bool paced_ = false;
  // The performance counter at which the next tick falls due.
  double due_ = 0;
  bool have_due_ = false;
};

// The millisecond tick count: milliseconds since start, or with the fixed
// clock a count that only AdvanceFixedClock moves.
uint32_t GetTickCount();
void UseFixedClock(bool on);
bool FixedClockInUse();
void AdvanceFixedClock(uint32_t ms);
uint64_t PerformanceCounter();
uint64_t PerformanceFrequency();

}  // namespace vrl
