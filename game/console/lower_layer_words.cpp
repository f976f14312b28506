/*
 * Ties console words to the routines of the frame and sound code. The two register functions put
 * small handlers into the console's command table; a typed line later reaches its handler as a
 * ConsoleLine, and the handler passes on what its routine takes: nothing, word 1 as text, or word
 * 1 parsed as a number. The handlers keep no state of their own between calls.
 */
#include "game/console/lower_layer_words.h"

#include "game/console/console_exec.h"
#include "game/console/console_vars.h"
#include "game/frame/brick_effect.h"
#include "game/frame/frame_capture.h"
#include "game/frame/main_window.h"
#include "game/sound/sound_commands.h"

namespace vrl {

namespace {

// Word 1 as a number, 0 when it is none.
int32_t NumberOrZero(const std::string& word) {
  int32_t n = 0;
  // Setting n again makes the result independent of what a failed parse may have left in it.
  if (!ParseConsoleInt(word, &n)) n = 0;
  return n;
}

// A word that does not parse arrives as 0, so "cl_avidemo abc" acts exactly like "cl_avidemo 0".
void CmdAviDemo(const ConsoleLine& line) { ToggleAviDemo(NumberOrZero(line.word1)); }
void CmdWarp(const ConsoleLine&) { StartBrickEffect(); }
void CmdRandomModels(const ConsoleLine&) { RandomModels(); }
void CmdVidRestart(const ConsoleLine&) { VidRestart(); }
void CmdGoFullScreen(const ConsoleLine&) { GoFullScreen(); }
void CmdGoWindow(const ConsoleLine&) { GoWindow(); }
// Word 1 goes over unparsed, so RModeCommand itself has to deal with an empty word or one that is
// no number.
void CmdRMode(const ConsoleLine& line) { RModeCommand(line.word1); }
void CmdZoomWindow(const ConsoleLine&) { ZoomWindow(); }
void CmdMinimize(const ConsoleLine&) { MinimizeWindow(); }
void CmdWindowSizes(const ConsoleLine&) { WindowSizesCommand(); }
void CmdBigWindow(const ConsoleLine&) { BigWindowCommand(); }
void CmdSmallWindow(const ConsoleLine&) { SmallWindowCommand(); }
void CmdWireframe(const ConsoleLine&) { WireframeCommand(); }

void CmdDisplayRefresh(const ConsoleLine& line) {
  int32_t hz = 0;
  // The parse result travels beside the value, unlike in NumberOrZero, so the routine can tell a
  // typed 0 from a word that is no number. When is_number is false, hz carries no meaning.
  const bool is_number = ParseConsoleInt(line.word1, &hz);
  DisplayRefreshCommand(is_number, hz);
}

// One handler serves every word of the sound folder.
void CmdSound(const ConsoleLine& line) { RunSoundCommand(line.word0, line.raw, line.work); }

}  // namespace

void RegisterFrameWords() {
  RegisterConsoleCommand("cl_avidemo", CmdAviDemo);
  RegisterConsoleCommand("warp", CmdWarp);
  RegisterConsoleCommand("randommodels", CmdRandomModels);
  RegisterConsoleCommand("vid_restart", CmdVidRestart);
  RegisterConsoleCommand("gofullscreen", CmdGoFullScreen);
  RegisterConsoleCommand("gowindow", CmdGoWindow);
  RegisterConsoleCommand("r_mode", CmdRMode);
  RegisterConsoleCommand("zoomwindow", CmdZoomWindow);
  RegisterConsoleCommand("minimize", CmdMinimize);
  RegisterConsoleCommand("r", CmdWindowSizes);
  RegisterConsoleCommand("rr", CmdBigWindow);
  RegisterConsoleCommand("test90", CmdSmallWindow);
  RegisterConsoleCommand("wireframe", CmdWireframe);
  RegisterConsoleCommand("r_displayrefresh", CmdDisplayRefresh);
}

void RegisterSoundWords() {
  // The words come from the sound code's own list, so a command added there is registered without
  // a change here. CmdSound passes word 0 on because the shared handler has no other sign of which
  // word was typed.
  for (const TextCommand& c : SoundCommands()) RegisterConsoleCommand(c.word, CmdSound);
}

}  // namespace vrl
