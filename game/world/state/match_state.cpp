/*
 * Stores the bot host and match flow state and answers questions about the game type and the bot
 * plug-in. ResetMatchState leaves the flow alone; ResetMatchFlow clears that separately.
 */
#include "game/world/state/match_state.h"

#include "game/protocol/game_type.h"

namespace vrl {

BotHostState& BotHost() {
  static BotHostState state;
  return state;
}

bool BotDllActive() {
  const auto& bot = BotHost();
  if (bot.BotDllHandle == nullptr || bot.BotsEnabled == 0) return false;
  // Authorisation matters to a network client alone; a local game or a server passes with
  // BotDllAuthorized at 0.
  if (NetworkRole() == NetRole::kClient && bot.BotDllAuthorized == 0) return false;
  return Match().DemoPlaying == 0;
}

bool IsTeamGameType(uint8_t gt) { return gt == GT_TEAMPLAY || gt == GT_CTF || gt == GT_DOMINATION; }

const char* GameTypeName(uint8_t gt) {
  static const char* const kNames[10] = {"DeathMatch", "nul",        "Teamplay", "Capture The Flag",
                                         "Rail Arena", "Rare Zevev", "Practice", "Domination",
                                         "nul",        "nul"};
  // The bound check keeps values of 10 and above from reading past the table.
  return gt < 10 ? kNames[gt] : "nul";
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
