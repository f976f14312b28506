#include "game/wiring/install_game.h"

namespace vrl {

// Lowest layer first. The layers not built yet (network and lobby, demos,
// menus, the bot plug-in host) install nothing: their tables (WorldToNet,
// WorldToDemo, WorldToMenu, WorldToBot, FrameToNet, FrameToDemo,
// FrameToMenu, FrameToBot, ConsoleToNet, ConsoleToDemo, ConsoleToMenu,
// ConsoleToBot) stay empty, and so do the frame steps still being built
// (PendingFrameSteps). The test of the wiring lists every entry left empty.
void InstallGame() {
  InstallWorldServices();
  InstallSoundServices();
  InstallFrameServices();
  RegisterConsoleWords();
}

}  // namespace vrl
