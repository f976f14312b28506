// What the world, the frame and the console ask of the demos: the demo port
// (game/world/demo_port.h). The demo subsystem is not built yet, so this
// installs nothing and every entry of the port stays empty (the wiring test
// lists them); the demo recorder and player fill the port here.
#include "game/wiring/install_game.h"
#include "game/world/demo_port.h"

namespace vrl {

void InstallDemoServices() {}

}  // namespace vrl
