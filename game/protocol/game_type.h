// The game types, as the match settings, the lobby's server rows and the
// demos carry them (one byte each).
#pragma once
#include <cstdint>

namespace vrl {

enum GameType : uint8_t {
  GT_DEATHMATCH = 0,
  GT_TEAMPLAY = 2,
  GT_CTF = 3,
  GT_RAILARENA = 4,
  GT_TRIXARENA = 5,
  GT_PRACTICE = 6,
  GT_DOMINATION = 7,
};

}  // namespace vrl
