// Console variables: plain global settings that every subsystem reads
// directly. The console (game/console) binds each to its name, default and
// range; the storage lives here, below every reader.
#pragma once
#include <cstdint>

namespace vrl {

struct GameVars {
  uint16_t messagetime = 125;  // frames a new message line stays on screen
};

GameVars& Vars();

}  // namespace vrl
