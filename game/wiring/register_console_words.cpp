// The console's own words, then the words whose routines live in the frame
// and in the sound folder (the layers above the console add theirs here as
// they are built).
#include "game/console/console_exec.h"
#include "game/console/console_typing.h"
#include "game/console/console_vars.h"
#include "game/console/object_dump.h"
#include "game/frame/brick_effect.h"
#include "game/frame/frame_state.h"
#include "game/frame/main_window.h"
#include "game/sound/sound_commands.h"
#include "game/wiring/install_game.h"
#include "game/world/game_vars.h"

namespace vrl {

namespace {

void RegisterFrameCommands() {
  RegisterConsoleCommand("cl_avidemo", [](const ConsoleLine& line) {
    auto& v = Vars().cl_avidemo;
    v = v ? 0 : 1;
    if (v) {
      int32_t n = 0;
      if (!ParseConsoleInt(line.word1, &n)) n = 0;
      Frame().AviFrameCounter = static_cast<uint32_t>(n);
    }
  });
  RegisterConsoleCommand("warp", [](const ConsoleLine&) { StartBrickEffect(); });
  RegisterConsoleCommand("randommodels", [](const ConsoleLine&) { RandomModels(); });
  RegisterConsoleCommand("vid_restart", [](const ConsoleLine&) { VidRestart(); });
  RegisterConsoleCommand("gofullscreen", [](const ConsoleLine&) { GoFullScreen(); });
  RegisterConsoleCommand("gowindow", [](const ConsoleLine&) { GoWindow(); });
  RegisterConsoleCommand("r_mode", [](const ConsoleLine& line) { RModeCommand(line.word1); });
  RegisterConsoleCommand("zoomwindow", [](const ConsoleLine&) { ZoomWindow(); });
  RegisterConsoleCommand("minimize", [](const ConsoleLine&) { MinimizeWindow(); });
  RegisterConsoleCommand("r", [](const ConsoleLine&) { WindowSizesCommand(); });
  RegisterConsoleCommand("rr", [](const ConsoleLine&) { BigWindowCommand(); });
  RegisterConsoleCommand("test90", [](const ConsoleLine&) { SmallWindowCommand(); });
  RegisterConsoleCommand("wireframe", [](const ConsoleLine&) { WireframeCommand(); });
  RegisterConsoleCommand("r_displayrefresh", [](const ConsoleLine& line) {
    int32_t hz = 0;
    const bool is_number = ParseConsoleInt(line.word1, &hz);
    DisplayRefreshCommand(is_number, hz);
  });
}

// The name, model and music commands.
void RegisterSoundCommands() {
  for (const TextCommand& c : SoundCommands())
    RegisterConsoleCommand(c.word, [](const ConsoleLine& l) { RunSoundCommand(l.word0, l.raw, l.work); });
}

}  // namespace

void RegisterConsoleWords() {
  RegisterConsoleCommands();
  RegisterTypingCommands();
  RegisterObjectDumpCommands();
  RegisterFrameCommands();
  RegisterSoundCommands();
}

}  // namespace vrl
