#include "game/net/net_state.h"

namespace vrl {

NetState& Net() {
  static NetState state;
  return state;
}

void ResetNetState() { Net() = NetState{}; }

size_t SpectatorCount() { return Net().Spectators.size(); }

const char* SpectatorName(size_t index) {
  const auto& list = Net().Spectators;
  return index < list.size() ? list[index].name.c_str() : "";
}

}  // namespace vrl
