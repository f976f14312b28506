// The events sent to the plug-in. The world, the frame and the console
// call them through the bot port only while BotDllActive() holds; each
// calls its export when the cell is filled (the optional ones may be
// empty).
#pragma once
#include <cstdint>
#include <string>

#include "game/world/players/players.h"

namespace vrl {

void BotConsoleMessage(const std::string& text);
void BotCommand(const std::string& line);
void BotChatReceived(uint16_t sender, const std::string& text);
void BotAddPlayer(const Tplayer& player);
void BotRemovePlayer(uint16_t dxid);
void BotRemoveAllPlayers();
void BotDamageReceived(uint16_t victim, uint16_t attacker, int32_t damage);
void BotItemTaken(uint8_t column, uint8_t row, uint8_t code, uint16_t player);
void BotDroppableWeaponTaken(uint16_t object, uint16_t player);
void BotBeginGame();
void BotResetGame();
void BotMapChanged();

}  // namespace vrl
