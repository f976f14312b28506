// What the lobby client asks of the menus above it: the page shown and the
// page changes its connection events make. The menus' installer
// (game/wiring, InstallMenuServices) fills it; an empty entry does nothing,
// so the network runs alone in tests.
#pragma once
#include <cstdint>

#include "common/service_entry.h"

namespace vrl {

struct NetToMenuTable {
  static constexpr const char* kTableName = "NetToMenu";
  // The page being shown. [0]
  VRL_SERVICE(uint8_t(), MenuPage, uint8_t{0});
  // A page change with its fade; a page made current at once.
  VRL_SERVICE(void(uint8_t page), GoToMenuPage);
  VRL_SERVICE(void(uint8_t page), SetMenuPage);
};
NetToMenuTable& NetToMenu();

}  // namespace vrl
