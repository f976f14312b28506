#include "game/menu/menu_commands.h"

#include <stdexcept>

#include "game/console/console_exec.h"
#include "game/console/console_vars.h"
#include "game/menu/file_browser.h"
#include "game/menu/menu_state.h"

namespace vrl {

namespace {

// "mo N": page N (0..255); any other word is a conversion error that ends
// the line, after the three menu values were cleared.
void CmdMo(const ConsoleLine& line) {
  auto& m = Menu();
  m.MenuEditField = 0;
  m.MenuItem = 0;
  m.MenuFocus = 0;
  int32_t page = 0;
  if (!ParseConsoleInt(line.word1, &page) || page < 0 || page > 255)
    throw std::runtime_error("'" + line.word1 + "' is not a valid page number");
  m.MenuPage = static_cast<uint8_t>(page);
}

void CmdBrim(const ConsoleLine&) { MapBrowserChangeFolder(MapBrowserRoots()[0]); }

}  // namespace

void RegisterMenuCommands() {
  RegisterConsoleCommand("mo", CmdMo);
  RegisterConsoleCommand("brim", CmdBrim);
}

}  // namespace vrl
