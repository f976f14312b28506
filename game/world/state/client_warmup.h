// A client's warm-up countdown as its server tells it (and a demo's
// playback reads it): the whole seconds the server last sent (after a map
// restart with warm-up, the warm-up's frames until the first second
// arrives); 0 once the match runs. Firing is refused while it is 1..3 and
// the team choice below 5. The network owns it; the match's events change
// it.
#pragma once
#include <cstdint>

namespace vrl {

struct ClientWarmupState {
  int32_t WarmupCountdown = 0;
};
ClientWarmupState& ClientWarmup();

// Forgets the server's countdown and clock (tests and a new game).
void ResetClientWarmup();

}  // namespace vrl
