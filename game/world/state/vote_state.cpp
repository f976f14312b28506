/*
 * Keeps the program's single vote, built on the first Vote() call.
 */
#include "game/world/state/vote_state.h"

namespace vrl {

VoteState& Vote() {
  static VoteState state;
  return state;
}

}  // namespace vrl
