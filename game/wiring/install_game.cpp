#include "game/wiring/install_game.h"

namespace vrl {

// Lowest layer first. Every entry of every table is installed here; the
// test of the wiring fails on any entry left empty.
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
