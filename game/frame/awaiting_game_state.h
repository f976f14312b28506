// AwaitingGameState: set while a joining client waits for the game state,
// cleared when it has arrived (its own player's description) and when a
// game ends; the frame shows "AWAITING GAME STATE" while it is set.
#pragma once
#include <cstdint>

namespace vrl {

inline uint8_t& AwaitingGameState() {
  static uint8_t awaiting = 0;
  return awaiting;
}

}  // namespace vrl
