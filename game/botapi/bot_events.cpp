/*
 * Turns game events into calls of the plug-in's exports. Each goes through CallBotDll, which
 * silently drops the event when the export's cell is empty or calls are nested too deep. Texts,
 * records and lines are passed by address and stay valid only until the call returns.
 */
#include "game/botapi/bot_events.h"

#include <algorithm>

#include "game/botapi/bot_host.h"
#include "game/botapi/bot_records.h"
#include "game/botapi/bot_text.h"

namespace vrl {

namespace {

using NoArgs = void (*)();
using TextArg = void (*)(const uint8_t*);

// A text as the short string the plug-in reads, cut to 255 characters. The
// buffer is the caller's stack: the plug-in may be entered again before
// this call returns.
void SendText(BotExport e, const std::string& text) {
  uint8_t buffer[kShortStringBuffer];
  WriteShortString(buffer, text);
  CallBotDll<TextArg>(e, static_cast<const uint8_t*>(buffer));
}

}  // namespace

void BotConsoleMessage(const std::string& text) { SendText(kEventConsoleMessage, text); }

// Unlike the other texts this goes as a zero-terminated string, so it is not cut to 255
// characters.
void BotCommand(const std::string& line) { CallBotDll<void (*)(const char*)>(kCmd, line.c_str()); }

void BotChatReceived(uint16_t sender, const std::string& text) {
  uint8_t buffer[kShortStringBuffer];
  WriteShortString(buffer, text);
  CallBotDll<void (*)(uint16_t, const uint8_t*)>(kChatReceived, sender, static_cast<const uint8_t*>(buffer));
}

// The record has its own stack buffer, so an event nested inside this call cannot overwrite it
// while the plug-in reads.
void BotAddPlayer(const Tplayer& player) {
  alignas(8) uint8_t record[kPlayerRecordSize];
  FillAddedPlayerRecord(player, record);
  CallBotDll<void (*)(const TBotPlayerRecord*)>(kAddPlayer, reinterpret_cast<const TBotPlayerRecord*>(record));
}

void BotRemovePlayer(uint16_t dxid) { CallBotDll<void (*)(uint16_t)>(kRemovePlayer, dxid); }

void BotRemoveAllPlayers() { CallBotDll<NoArgs>(kRemoveAllPlayers); }

// The export takes 16 bits. Clamping turns 70000 into 65535 and -5 into 0, where a bare cast would
// give 4464 and 65531.
void BotDamageReceived(uint16_t victim, uint16_t attacker, int32_t damage) {
  const auto word = static_cast<uint16_t>(std::clamp<int32_t>(damage, 0, 65535));
  CallBotDll<void (*)(uint16_t, uint16_t, uint16_t)>(kDmgReceived, victim, attacker, word);
}

void BotItemTaken(uint8_t column, uint8_t row, uint8_t code, uint16_t player) {
  CallBotDll<void (*)(uint8_t, uint8_t, uint8_t, uint16_t)>(kEventItemTaken, column, row, code, player);
}

void BotDroppableWeaponTaken(uint16_t object, uint16_t player) {
  CallBotDll<void (*)(uint16_t, uint16_t)>(kEventDroppableWeaponTaken, object, player);
}

void BotBeginGame() { CallBotDll<NoArgs>(kEventBeginGame); }
void BotResetGame() { CallBotDll<NoArgs>(kEventResetGame); }
void BotMapChanged() { CallBotDll<NoArgs>(kEventMapChanged); }

}  // namespace vrl
