// What the game world needs of the subsystems above it (console, frame and
// sound, network and demos, menus, bot plug-in host). The world calls
// through this table; each subsystem installs its routines at start-up.
// An entry left empty does nothing, so the world runs alone in tests and
// before the owning subsystem is built.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

struct WorldServices {
  // Console (runs one line; quiet: no output, no history).
  void (*ConsoleExecute)(const std::string& line) = nullptr;
  void (*ConsoleExecuteQuiet)(const std::string& line) = nullptr;
  // Sound: play a sound id at a world position (0, 0 = unpositioned).
  void (*PlaySoundAt)(int sound, double x, double y) = nullptr;
  // Bot plug-in: whether a plug-in is loaded and may run, and its events.
  bool (*BotDllActive)() = nullptr;
  void (*BotConsoleMessage)(const std::string& text) = nullptr;
  void (*BotAddPlayer)(int slot) = nullptr;
  // Menus: the message box asks for the menu page and fade.
  void (*MenuShowMessageBox)() = nullptr;
  // Console window: one line added to the window's memo (stdout and log).
  void (*ConsoleWindowLine)(const std::string& line) = nullptr;
};

WorldServices& Services();

// Convenience wrappers: call the installed routine, or do nothing.
void ConsoleExecute(const std::string& line);
void ConsoleExecuteQuiet(const std::string& line);
void PlaySoundAt(int sound, double x, double y);

}  // namespace vrl
