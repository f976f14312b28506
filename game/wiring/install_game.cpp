#include "game/wiring/install_game.h"

namespace vrl {

// Lowest layer first. The layers not built yet (network and lobby, demos,
// the bot plug-in host) install nothing: their tables (WorldToNet,
// WorldToDemo, WorldToBot, FrameToNet, FrameToDemo, FrameToBot,
// ConsoleToNet, ConsoleToDemo, ConsoleToBot) stay empty. The test of the
// wiring lists every entry left empty.
void InstallGame() {
  InstallWorldServices();
  InstallSoundServices();
  RegisterConsoleWords();
  InstallMenuServices();
}

}  // namespace vrl
