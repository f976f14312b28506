// What the world, the frame and the console ask of the network and lobby:
// the net port (game/world/net_port.h). The network subsystem is not built
// yet, so this installs nothing and every entry of the port stays empty
// (the wiring test lists them); the network and lobby fill the port here.
#include "game/wiring/install_game.h"
#include "game/world/net_port.h"

namespace vrl {

void InstallNetServices() {}

}  // namespace vrl
