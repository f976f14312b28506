// What the console, and the demos above it, need of the menus above them.
// The network and lobby, the demos and the bot plug-in host are reached
// through the world's ports (net_port.h, demo_port.h, bot_port.h). The
// program's wiring (game/wiring) installs the routines; an empty entry does
// nothing, so the console runs alone in tests. Everything below the console
// (frame, sound, world) it calls directly.
#pragma once
#include <cstdint>
#include <string>

#include "common/service_entry.h"

namespace vrl {

struct ConsoleToMenuTable {
  static constexpr const char* kTableName = "ConsoleToMenu";
  // Ending a game brought the menu back: its main page, no fade pending.
  VRL_SERVICE(void(), ReturnToMenu);
  // A game shown from the menu begins (a demo's playback): the menu's fade
  // starts from black and clears over the first frames.
  VRL_SERVICE(void(), FadeFromBlack);
};
ConsoleToMenuTable& ConsoleToMenu();

// Tests: every table back to empty.
void ResetConsoleServices();

}  // namespace vrl
