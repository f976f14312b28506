#include "game/net/net_state.h"

namespace vrl {

NetState& Net() {
  static NetState state;
  return state;
}

void ResetNetState() { Net() = NetState{}; }

}  // namespace vrl
