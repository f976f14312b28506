#include "game/wiring/install_game.h"

namespace vrl {

// Lowest layer first. The parts not built yet (the lobby) install nothing
// yet: their entries stay empty, and so do the menu entries of pages not
// built yet. The test of the wiring lists every entry left empty.
void InstallGame() {
  InstallWorldServices();
  InstallSoundServices();
  RegisterConsoleWords();
  InstallNetServices();
  InstallDemoServices();
  InstallBotServices();
  InstallMenuServices();
}

}  // namespace vrl
