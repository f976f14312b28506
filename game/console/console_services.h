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
