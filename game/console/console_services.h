// What the console needs of the menus above it. The network and lobby, the
// demos and the bot plug-in host are reached through the world's ports
// (net_port.h, demo_port.h, bot_port.h). The program's wiring (game/wiring)
// installs the routines; an empty entry does nothing, so the console runs
// alone in tests. Everything below the console (frame, sound, world) it
// calls directly.
#pragma once
#include <cstdint>
#include <string>

#include "common/service_entry.h"

namespace vrl {

struct ConsoleToMenuTable {
  static constexpr const char* kTableName = "ConsoleToMenu";
  // The menu's edit field and the direct-connect address box: a typed
  // character, and paste into the address box; each answers whether it took
  // the key. [false]
  VRL_SERVICE(bool(int ch), MenuEditKey, false);
  VRL_SERVICE(bool(int ch), AddressBoxKey, false);
  VRL_SERVICE(bool(const std::string& text), AddressBoxPaste, false);
};
ConsoleToMenuTable& ConsoleToMenu();

// Tests: every table back to empty.
void ResetConsoleServices();

}  // namespace vrl
