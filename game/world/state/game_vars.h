// Console variables: plain global settings that every subsystem reads
// directly. Each is defined once, in game_vars.def; the fields below are
// made from it, and the console (game/console) makes its table of names,
// defaults and ranges from the same list. The storage lives here, below
// every reader.
#pragma once
#include <cstdint>
#include <string>

#include "common/short_string.h"

namespace vrl {

struct GameVars {
#define VRL_VAR(name, type, initial, ...) type name{initial};
#define VRL_OWN(name, type, initial) type name{initial};
#include "game/world/state/game_vars.def"
};

// One table for the whole run; inline, as every rule reads it.
inline GameVars& Vars() {
  static GameVars vars;
  return vars;
}

}  // namespace vrl
