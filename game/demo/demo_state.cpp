/*
 * Keeps the demo subsystem's one state, created at first use.
 */
#include "game/demo/demo_state.h"

namespace vrl {

DemoState& Demo() {
  static DemoState state;
  return state;
}

void ResetDemoState() { Demo() = DemoState{}; }

}  // namespace vrl
