#include "game/world/state/match_state.h"

namespace vrl {

BotHostState& BotHost() {
  static BotHostState state;
  return state;
}

bool BotDllActive() {
  const auto& bot = BotHost();
  if (bot.BotDllHandle == nullptr || bot.BotsEnabled == 0) return false;
  if (NetworkRole() == NetRole::kClient && bot.BotDllAuthorized == 0) return false;
  return Match().DemoPlaying == 0;
}

namespace match_state_detail {
constinit MatchFlowState g_match_flow;
}

void ResetMatchFlow() { MatchFlow() = MatchFlowState{}; }

void ResetMatchState() {
  Match() = MatchState{};
  BotHost() = BotHostState{};
}

}  // namespace vrl
