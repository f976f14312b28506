// The console's own globals (line flags, typed-line history, scroll and
// help state, the command list). What the console asks of the layers above
// it is in console_services.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/text_encoding.h"

namespace vrl {

// Typed-line history: entry 0 is the empty line, entry 1 the newest line.
// Bounded, because remote-console and plug-in lines reach it too.
constexpr size_t kCommandHistoryMax = 1024;

struct ConsoleState {
  uint8_t NoHistory = 0;  // while 1, AddHistory adds nothing
  uint8_t NoEcho = 0;     // while 1, a line is not echoed
  std::vector<std::string> CommandHistory{std::string()};
  int32_t CommandHistoryIndex = 0;        // the entry last copied into the line by Up or Down
  std::string ConsoleLine;                // typed into the open console (Frame().ConsoleOpen)
  int32_t ConsoleCursor = 0;              // characters before the edit cursor
  uint16_t ConsoleScroll = 0;             // lines the console view is scrolled back
  uint8_t ServerLocked = 0;               // sv_lock: server variables refuse changes
  uint8_t NoWheelConsoleScroll = 0;       // noconsolescroll
  std::vector<std::string> CommandNames;  // system/contab.dat, sorted
  std::vector<std::string> Params;        // the command line as given (cmdline, "protected")
  uint8_t ProtectedSwitch = 0;            // command-line parameter "protected": write no config
  uint8_t DontSaveConfig = 0;             // "+dontsavecfg": never write vrlconfig.cfg
  std::string DemoStartLine;              // the "demo" line of the playing demo ("restart" runs it again)
  int ExecDepth = 0;                      // configuration files being run, nested
  int LineDepth = 0;                      // console lines being run, nested
  // The files being run, outermost first (ConfigKey), and what the
  // outermost exec has used of its budget and printed of its refusals.
  std::vector<std::string> ExecStack;
  int ExecFilesLookedFor = 0;
  std::vector<std::string> ExecRefusalsShown;
  uint64_t ConfigFilesRun = 0;  // a running count of the files run, for tests
  // Why the main configuration file was found but not read; while set, it
  // is kept as it is instead of being written over.
  std::string MainConfigRefused;
  // How the main configuration file was saved (UTF-16 is written back so).
  FileEncoding MainConfigEncoding = FileEncoding::kPlain;
};

ConsoleState& Console();

// Whether the front-end menu is shown (the frame's InMenu).
bool InMenu();
uint32_t ConsoleFrameTime();

// Tests: the console state, service tables, paths and key binds back to
// their start values.
void ResetConsoleState();

}  // namespace vrl
