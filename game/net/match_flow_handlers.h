// A client following its server through a match: the warm-up countdown and
// the match clock, the start and the end, map restarts and map changes,
// the automatic team choice, the end-of-match statistics, the time
// warnings and a trick arena finish.
#pragma once
#include <cstdint>

#include "game/world/state/client_warmup.h"

namespace vrl {

// The value behind the net port's ServerCountdown: ClientWarmup()'s
// countdown, which these handlers keep with the match's events
// (events/event_apply.h).
int32_t WarmupCountdownValue();

void RegisterMatchFlowHandlers();

}  // namespace vrl
