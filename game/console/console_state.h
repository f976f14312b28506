// The console's own globals (line flags, typed-line history, scroll and
// help state, the command list) and the services table through which the
// console reaches the subsystems above it. An empty service does nothing
// and a query with no routine installed gives the value noted beside it, so
// the console runs alone in tests and before those subsystems exist.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vrl {

// Typed-line history: entry 0 is the empty line, entry 1 the newest line.
// Bounded, because remote-console and plug-in lines reach it too.
constexpr size_t kCommandHistoryMax = 1024;

struct ConsoleState {
  uint8_t NoHistory = 0;  // while 1, AddHistory adds nothing
  uint8_t NoEcho = 0;     // while 1, a line is not echoed
  std::vector<std::string> CommandHistory{std::string()};
  uint16_t ConsoleScroll = 0;        // lines the console view is scrolled back
  uint8_t ConsoleOpen = 0;           // 1 while the drop-down console is shown
  uint8_t ServerLocked = 0;          // sv_lock: server variables refuse changes
  uint8_t NoWheelConsoleScroll = 0;  // noconsolescroll
  std::vector<std::string> CommandNames;  // system/contab.dat, sorted
  uint8_t ProtectedSwitch = 0;       // command-line parameter "protected": write no config
  uint8_t DontSaveConfig = 0;        // "+dontsavecfg": never write vrlconfig.cfg
  int ExecDepth = 0;                 // configuration files being run, nested
  int LineDepth = 0;                 // console lines being run, nested
};

ConsoleState& Console();

// Routines of the subsystems above the console (frame, sound, network,
// demos, menus, plug-in host) that the world's services table
// (game/world/world_services.h) does not already carry; network sends, demo
// records, the frame time and the view offset go through that table.
// Queries return the value in brackets while no routine is installed.
struct ConsoleServices {
  // Program and frame state.
  bool (*InMenu)() = nullptr;               // [false] the front-end menu is shown
  bool (*GammaControlAllowed)() = nullptr;  // [true] no "+nogamma"
  bool (*Mp3Playing)() = nullptr;           // [false] MP3 music is playing
  bool (*IsMapOneScreen)() = nullptr;       // [true] the map fits one screen
  const std::vector<std::string>* (*CommandLine)() = nullptr;  // [none] program parameters
  // Effects of settings.
  void (*SetGamma)(float value) = nullptr;
  void (*SetTimerRate)(int frames_per_second) = nullptr;
  void (*ClearShowNickTimer)() = nullptr;
  void (*ShowMapInfo)() = nullptr;          // showmapinfo: the panel for 8 seconds
  void (*ReloadPlayerModels)() = nullptr;
  // Program control.
  void (*CloseMainWindow)() = nullptr;      // quit: ends the program
  void (*ShowConsoleWindow)() = nullptr;    // showcons
  void (*HalfQuit)() = nullptr;             // halfquit
  // Network, lobby and demo.
  void (*SendMatchSettings)() = nullptr;    // MMP_MATCHSETTINGS to all
  void (*LobbySetMaxPlayers)(int value) = nullptr;
  void (*LobbySetName)(const std::string& name) = nullptr;
  // Bot plug-in: DLL_CMD with a console line, DLL_ChatReceived with a chat.
  void (*BotCommand)(const std::string& line) = nullptr;
  void (*BotChatReceived)(uint16_t sender, const std::string& text) = nullptr;
};

ConsoleServices& ConsoleSvc();

// Query helpers with the defaults above.
bool InMenu();
uint32_t ConsoleFrameTime();

// Tests: the console state, services, paths and key binds back to their
// start values.
void ResetConsoleState();

}  // namespace vrl
