#include "game/world/ports/net_port.h"

namespace vrl {

// The port lives for the whole run, so every entry is listed from the
// start, installed or not.
namespace {
NetPortTable net_table;
}  // namespace

NetPortTable& NetPort() { return net_table; }

int32_t ServerCountdown() { return NetPort().ServerCountdown(); }

}  // namespace vrl
