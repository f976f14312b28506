/*
 * Holds the single countdown object; its reset also zeroes the server clock, which lives in
 * MatchFlow().
 */
#include "game/world/state/client_warmup.h"

#include "game/world/state/match_state.h"

namespace vrl {

ClientWarmupState& ClientWarmup() {
  static ClientWarmupState state;
  return state;
}

void ResetClientWarmup() {
  ClientWarmup() = ClientWarmupState{};
  MatchFlow().ServerClock = 0;
}

}  // namespace vrl
