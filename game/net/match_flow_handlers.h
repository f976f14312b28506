// A client following its server through a match: the warm-up countdown and
// the match clock, the start and the end, map restarts and map changes,
// the automatic team choice, the end-of-match statistics, the time
// warnings and a trick arena finish.
#pragma once
#include <cstdint>

namespace vrl {

// The client's warm-up countdown: the whole seconds its server last sent
// (after a map restart with warm-up, the warm-up's frames until the first
// second arrives); 0 once the match runs. Firing is refused while it is
// 1..3 and the team choice below 5.
struct ClientWarmupState {
  int32_t WarmupCountdown = 0;
};
ClientWarmupState& ClientWarmup();
// The value behind the net port's ServerCountdown.
int32_t WarmupCountdownValue();

// A countdown step as the server sent it: `on` 1 is a warm-up second (0
// counts as 1; 3, 2 and 1 are announced), any other value the match
// clock, kept as the server's clock and the match end time. Writes the
// demo record.
void ApplyCountdown(uint8_t on, uint16_t value);
// The match start: only while a warm-up or a countdown still runs, so a
// second copy changes nothing.
void ApplyMatchStart();

// A time warning: 0 five minutes, 1 one minute, 2 sudden death (which
// starts it); others only make the record. Writes the demo record.
void ApplyTimeWarning(uint8_t warning);

void RegisterMatchFlowHandlers();

// Forgets the server's countdown and clock (tests and a new game).
void ResetClientWarmup();

}  // namespace vrl
