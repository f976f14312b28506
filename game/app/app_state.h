// The program shell's globals: the switches for tests and servers, the
// directories and the command line, the start values the command line
// gives, whether the program is the active one and whether its shutdown
// has run. One instance, reset by ResetAppState.
//
// The layers below never read this record: the shell hands them what they
// need at start-up (the directories to the map search and the console, the
// bind address and "+nonet" to the network, the plug-in's name to its
// host) or passes it on the call.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/platform/power_graph.h"

namespace vrl {

// The switches for tests and servers, read once at start.
struct ProgramSwitches {
  VideoBackend video = VideoBackend::Window;  // VRL_VIDEO
  WindowRaster raster = WindowRaster::Auto;   // VRL_RASTER
  bool fixed_clock = false;                   // VRL_FIXED_CLOCK=1 or paced
  bool paced_clock = false;                   // VRL_FIXED_CLOCK=paced
  bool has_seed = false;                      // VRL_SEED
  uint32_t seed = 0;
  std::string bind_address;  // VRL_BIND (for the UDP endpoint)
  int64_t game_port = -1;    // VRL_PORT: the game port in place of the default; -1 none
  int64_t quit_after = -1;   // VRL_QUIT_AFTER: ticks; -1 never
  std::string input_script;  // VRL_INPUT_SCRIPT file
  std::string home;          // VRL_HOME
};
// Reads the switches from the environment.
ProgramSwitches ReadProgramSwitches();

struct AppState {
  // Program and directories.
  std::string ProgramDir;           // the directory of the program file
  std::string BaseDir;              // ProgramDir + "/basevrl", or VRL_HOME
  std::string GameDir;              // ProgramDir + "/" + GameDirName; empty when none
  std::string GameDirName;          // the "+game" name; empty when none
  std::vector<std::string> Params;  // command-line parameters 1..n as given
  ProgramSwitches Switches;

  // Start-up values.
  std::string StartMap, StartDemo, StartConnect, StartExec;
  uint8_t DontSaveConfig = 0;
  std::string BotDllName = "bot.dll";
  uint8_t ShowInput = 0;  // "+showinput"
  int64_t TicksRun = 0;   // ticks since start (input script clock, VRL_QUIT_AFTER)

  // The window's activation and the shutdown.
  uint8_t Active = 1;  // the program is the active one
  uint8_t Closed = 0;  // the shutdown has run
};

AppState& App();

// Tests: everything back to its start values, no frame saved by tick.
void ResetAppState();

}  // namespace vrl
