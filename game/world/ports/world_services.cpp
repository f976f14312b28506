/*
 * Keeps one table of callable entries for each layer above the world and hands it out by
 * reference, so an installer fills the same object the world later calls through. The free
 * functions at the end are shortcuts that look up their table at each call, so a routine installed
 * later is picked up at once.
 */
#include "game/world/ports/world_services.h"

#include "game/world/ports/bot_port.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"

namespace vrl {

// The tables live for the whole run, so every entry is listed from the
// start, installed or not.
namespace {
WorldToSoundTable to_sound;
WorldToFrameTable to_frame;
WorldToConsoleTable to_console;
WorldToMenuTable to_menu;
}  // namespace

WorldToSoundTable& WorldToSound() { return to_sound; }

WorldToFrameTable& WorldToFrame() { return to_frame; }

WorldToConsoleTable& WorldToConsole() { return to_console; }

WorldToMenuTable& WorldToMenu() { return to_menu; }

void ConsoleExecute(const std::string& line) { WorldToConsole().Execute(line); }

void ConsoleExecuteQuiet(const std::string& line) { WorldToConsole().ExecuteQuiet(line); }

void PlaySoundAt(int sound, double x, double y) { WorldToSound().PlaySoundAt(sound, x, y); }

// Assigns fresh tables into the existing objects, so references taken earlier stay valid and see
// the emptied entries.
void ResetWorldServices() {
  WorldToSound() = WorldToSoundTable{};
  WorldToFrame() = WorldToFrameTable{};
  WorldToConsole() = WorldToConsoleTable{};
  WorldToMenu() = WorldToMenuTable{};
  NetPort() = NetPortTable{};
  DemoPort() = DemoPortTable{};
  BotPort() = BotPortTable{};
}

}  // namespace vrl
