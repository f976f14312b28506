/*
 * Holds the one settings table, built on the first call.
 */
#include "game/world/game_vars.h"

namespace vrl {
GameVars& Vars() {
  static GameVars vars;
  return vars;
}
}  // namespace vrl
