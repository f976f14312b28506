// What the frame loop, the start-up, the hot keys and the shutdown need of
// the layers above the frame, one table per layer: console, menus. The
// network, the demos and the bot plug-in host are reached through the
// world's ports (net_port.h, demo_port.h, bot_port.h). The program's wiring
// (game/wiring) installs the routines; an entry left empty does nothing (a
// query gives the value in brackets), so the frame runs alone in tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/service_entry.h"

namespace vrl {

struct PowerImage;

// The console's input state that the hot keys read and change. Each
// pointer starts at storage of the frame's own; the program's wiring points
// them at the console's fields.
struct ConsoleInputLink {
  uint8_t* ConsoleOpen = nullptr;
  std::vector<std::string>* CommandHistory = nullptr;  // entry 0: the empty line
  int32_t* CommandHistoryIndex = nullptr;
  std::string* ConsoleLine = nullptr;
  int32_t* ConsoleCursor = nullptr;
  uint8_t* NoHistory = nullptr;
  uint8_t* NoEcho = nullptr;
};
ConsoleInputLink& ConsoleInput();

struct FrameToConsoleTable {
  static constexpr const char* kTableName = "FrameToConsole";
  // Start-up: the console's paths, the command word list (system/contab.dat),
  // the default keys of both players, one configuration file run announced
  // ("execing ..."); shutdown: the configuration written.
  VRL_SERVICE(void(const std::string& base, const std::string& game_dir, const std::string& name), SetDirectories);
  VRL_SERVICE(void(const std::string& path), LoadCommandNames);
  VRL_SERVICE(void(), DefaultControls);
  VRL_SERVICE(void(const std::string& name), ExecConfig);
  VRL_SERVICE(void(const std::string& name), WriteConfig);
  // Main-window keys: a key pressed, a character typed, Tab completion of
  // the console line, the chat line after ChatOpen changed, a key's bind
  // (run with NoHistory and NoEcho).
  VRL_SERVICE(void(int key, bool shift, bool ctrl, bool alt), FormKeyDown);
  VRL_SERVICE(void(int ch), FormKeyPress);
  VRL_SERVICE(void(), CompleteCommand);
  VRL_SERVICE(void(), CheckChatLine);
  VRL_SERVICE(void(int key), RunKeyBind);
  // The drop-down console, drawn over the game frame.
  VRL_SERVICE(void(), DrawConsole);
};
FrameToConsoleTable& FrameToConsole();

struct FrameToMenuTable {
  static constexpr const char* kTableName = "FrameToMenu";
  VRL_SERVICE(bool(), LoadCredits, true);  // [true]
  VRL_SERVICE(void(), MapBrowserChangeFolder);
  // Lookup failure: the connection choice screen, LobbyState 3, socket off.
  VRL_SERVICE(void(), LobbyFailed);
  // Draws and presents the menu frame itself (while empty the cleared frame
  // is presented).
  VRL_SERVICE(void(), MenuFrame);
  VRL_SERVICE(void(), FadeStep);
  VRL_SERVICE(void(), DeleteSelectedDemo);  // Ctrl+Delete in the demo browser
  // Ending a game: the network, demo and menu parts (leave messages, queues,
  // demo streams, the fade); the frame has already set InMenu.
  VRL_SERVICE(void(), ReturnToMenu);
};
FrameToMenuTable& FrameToMenu();

// Tests: every table back to empty and the console input link back at the
// frame's own storage.
void ResetFrameServices();

}  // namespace vrl
