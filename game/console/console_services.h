// What the console needs of the layers above it, one table per layer:
// network and lobby, demos, menus, the bot plug-in host. The program's
// wiring (game/wiring) installs the routines; an empty entry does nothing,
// so the console runs alone in tests. Everything below the console (frame,
// sound, world) it calls directly.
#pragma once
#include <cstdint>
#include <string>

#include "common/service_entry.h"

namespace vrl {

struct ConsoleToNetTable {
  static constexpr const char* kTableName = "ConsoleToNet";
  VRL_SERVICE(void(), SendMatchSettings);  // MMP_MATCHSETTINGS to all
  // The lobby's entry of this server: player limit, host name, map and game
  // type.
  VRL_SERVICE(void(int value), LobbySetMaxPlayers);
  VRL_SERVICE(void(const std::string& name), LobbySetName);
  VRL_SERVICE(void(const std::string& map, uint8_t gametype), LobbySetMap);
};
ConsoleToNetTable& ConsoleToNet();

struct ConsoleToDemoTable {
  static constexpr const char* kTableName = "ConsoleToDemo";
  // Ends the recording with the given reason.
  VRL_SERVICE(void(int reason), StopDemoRecording);
};
ConsoleToDemoTable& ConsoleToDemo();

struct ConsoleToMenuTable {
  static constexpr const char* kTableName = "ConsoleToMenu";
  // Ending a game brought the menu back: its main page, no fade pending.
  VRL_SERVICE(void(), ReturnToMenu);
};
ConsoleToMenuTable& ConsoleToMenu();

// Sent only while BotDllActive() holds.
struct ConsoleToBotTable {
  static constexpr const char* kTableName = "ConsoleToBot";
  VRL_SERVICE(void(const std::string& line), Command);  // DLL_CMD with a console line
  VRL_SERVICE(void(uint16_t sender, const std::string& text), ChatReceived);
  VRL_SERVICE(void(), MapChanged);
};
ConsoleToBotTable& ConsoleToBot();

// Tests: every table back to empty.
void ResetConsoleServices();

}  // namespace vrl
