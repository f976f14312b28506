// What the world, the frame and the console ask of the bot plug-in host:
// the bot port (game/world/bot_port.h). The host is not built yet, so this
// installs nothing and every entry of the port stays empty (the wiring test
// lists them); the bot plug-in host fills the port here.
#include "game/wiring/install_game.h"
#include "game/world/bot_port.h"

namespace vrl {

void InstallBotServices() {}

}  // namespace vrl
