/*
 * Keeps the match and bot host state in function-local statics, built on first use.
 */
#include "game/world/match_state.h"

namespace vrl {

MatchState& Match() {
  static MatchState state;
  return state;
}

BotHostState& BotHost() {
  static BotHostState state;
  return state;
}

uint8_t NetworkRole() { return static_cast<uint8_t>(Match().netstatus); }

bool BotDllActive() {
  const auto& bot = BotHost();
  if (bot.BotDllHandle == nullptr || bot.BotsEnabled == 0) return false;
  if (NetworkRole() == 2 && bot.BotDllAuthorized == 0) return false;
  return Match().DemoPlaying == 0;
}

void ResetMatchState() {
  // Assigned in place, so references already taken from Match() or BotHost() stay valid.
  Match() = MatchState{};
  BotHost() = BotHostState{};
}

}  // namespace vrl
