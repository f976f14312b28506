#include "game/wiring/install_game.h"

namespace vrl {

// Lowest layer first. The layers not built yet (network and lobby,
// the bot plug-in host) install nothing yet: their ports (NetPort,
// DemoPort, BotPort) stay empty, and so do the menu entries of pages not
// built yet. The test of the wiring lists every entry left empty.
void InstallGame() {
  InstallWorldServices();
  InstallSoundServices();
  RegisterConsoleWords();
  InstallNetServices();
  InstallDemoServices();
  InstallMenuServices();
  InstallBotServices();
}

}  // namespace vrl
