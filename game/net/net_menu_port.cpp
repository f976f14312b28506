#include "game/net/net_menu_port.h"

namespace vrl {

// The table lives for the whole run, so every entry is listed from the
// start, installed or not.
namespace {
NetToMenuTable table;
}  // namespace

NetToMenuTable& NetToMenu() { return table; }

}  // namespace vrl
