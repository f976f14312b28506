// What the world, the frame and the console ask of the bot plug-in host
// (game/botapi), which sits above all three: one port, declared in the
// lowest layer that calls it. The host's installer (game/wiring,
// InstallBotServices) fills it; an empty entry does nothing, so the layers
// below run alone in tests. ResetWorldServices() empties it.
//
// The host leaves an export that the plug-in lacks uncalled.
#pragma once
#include <cstdint>
#include <string>

#include "common/service_entry.h"

namespace vrl {

struct Tplayer;

struct BotPortTable {
  static constexpr const char* kTableName = "BotPort";

  // The aim angle of one slot after its player step.
  VRL_SERVICE(void(int slot), NormalizeBotAngle);

  // The events, sent only while BotDllActive() (match_state.h) holds.
  // Every printed line cut to 255 characters, colour codes kept.
  VRL_SERVICE(void(const std::string& text), ConsoleMessage);
  VRL_SERVICE(void(const std::string& line), Command);  // DLL_CMD with a console line
  VRL_SERVICE(void(uint16_t sender, const std::string& text), ChatReceived);

  VRL_SERVICE(void(const Tplayer& player), AddPlayer);  // a newly registered player
  VRL_SERVICE(void(uint16_t dxid), RemovePlayer);       // a player left the game
  VRL_SERVICE(void(), RemoveAllPlayers);                // the game was ended (disconnect)
  // Victim id, attacker id or 0, damage.
  VRL_SERVICE(void(uint16_t victim, uint16_t attacker, int32_t damage), DamageReceived);
  // DLL_EVENT_ItemTaken (cell column, row, brick code, taker) and
  // DLL_EVENT_DroppableWeaponTaken (object, taker).
  VRL_SERVICE(void(uint8_t column, uint8_t row, uint8_t code, uint16_t player), ItemTaken);
  VRL_SERVICE(void(uint16_t object, uint16_t player), DroppableWeaponTaken);

  VRL_SERVICE(void(), BeginGame);
  VRL_SERVICE(void(), ResetGame);
  VRL_SERVICE(void(), MapChanged);
};
BotPortTable& BotPort();

}  // namespace vrl
