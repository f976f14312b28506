// The globals of the game program's frame and main window: the values
// start-up sets for the frame's steps, the frame loop's oscillators and
// counters, what is shown over the game (console, chat line, in-game
// menus), the close request and the platform objects (renderer, frame
// timer, input). One instance, reset by ResetFrameState. The program
// shell's own state is in game/app (app_state.h), the network's in
// game/net (net_state.h).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/platform/dx_input.h"
#include "game/platform/input_events.h"
#include "game/platform/power_graph.h"
#include "game/platform/power_timer.h"
#include "game/platform/system_info.h"

namespace vrl {

struct FrameState {
  // Set at start-up and read by the frame's steps: whether start-up is
  // done, the menu shown, the greeting's day, the desktop's size, sine and
  // cosine of whole degrees, the gamma switch and the texture formats.
  uint8_t Started = 0;
  uint8_t InMenu = 1;
  uint8_t BirthdayFlag = 0;
  int32_t DesktopWidth = 640, DesktopHeight = 480;
  std::array<double, 361> SinTable{}, CosTable{};
  uint8_t NoGamma = 0;
  int32_t OpaqueFormat = kFormatX8R8G8B8;
  int32_t AlphaFormat = kFormatA8R8G8B8;

  // Frame loop.
  uint32_t FrameTime = 0;
  uint32_t GlowValue = 0, GlowMirror = 0, Glow2Value = 0, Glow2Mirror = 0;
  uint8_t GlowRising = 0, Glow2Rising = 0;
  uint8_t FlagAnimFrame = 0, FlagAnimDivider = 0, DomAnimPhase = 0;
  uint8_t MouseClicked = 0;
  // The pointer's position on the drawing surface (the menus read it):
  // window motion gives it, script motion moves it, kept on the surface.
  int32_t CursorX = 0, CursorY = 0;
  int32_t FrameObjectCount = 0;

  // What is shown over the game and takes the keys: the drop-down console,
  // the chat line, the in-game menus.
  uint8_t ConsoleOpen = 0;
  uint8_t ChatOpen = 0;
  uint8_t MenuEditActive = 0;
  uint8_t GameMenuShown = 0;
  uint8_t GameMenuRow = 0;  // also the highlighted row of the team choice (ControlFrame().TeamMenuShown)
  uint32_t KeyLockUntil = 0;

  // The picture of the console command "help": shown with its two lines
  // while FrameTime is before HelpShownUntil.
  uint32_t HelpShownUntil = 0;
  std::string HelpLines[2];
  // "dsj": the movement values of the followed player are shown (never
  // switched off during a run).
  uint8_t DebugMoveDisplay = 0;

  // The scoreboard's ranking: the dxid of every occupied slot at the last
  // ranking, best first, redone once FrameTime passes NextRankTime.
  uint16_t RankList[8] = {};
  uint8_t RankCount = 0;
  uint32_t NextRankTime = 0;

  // The frame-rate counter of drawfps: calls at least 10 ms apart are
  // counted, and once 1000 ms or more have passed the rate is worked out
  // and the count starts again.
  uint32_t FpsLastCall = 0, FpsWindowStart = 0;
  int32_t FpsCount = 0, FpsRate = 0;
  uint8_t FpsStarted = 0;

  // The request to close the main window, with the status the program
  // ends with: the shell, the console's quit, the menu's exit and a failed
  // device all ask for it (RequestClose), so it sits here, below them all.
  uint8_t CloseRequested = 0;
  int ExitCode = 0;

  // Gamma.
  GammaRamp SavedGammaRamp;
  uint8_t GammaSaved = 0;
  float GammaValue = 1.1f;  // the last value applied (kept when nothing can be set)
  GammaRamp CurrentRamp;

  // Frame capture.
  uint32_t AviFrameCounter = 0;
  // The folder whose stale capture temporaries were cleared (once a
  // folder: later captures save without listing it).
  std::string AviSweptFolder;

  // Platform objects.
  TPowerGraph PowerGraph;
  TPowerTimer DXTimer;
  TDXInput DXInput;
  InputScript Script;
};

namespace frame_state_detail {
// Made at the first call of Frame() and remade by ResetFrameState.
extern std::unique_ptr<FrameState> g_frame;
FrameState& MakeFrame();
}  // namespace frame_state_detail

// Called all over every frame, so it is inline.
inline FrameState& Frame() {
  FrameState* f = frame_state_detail::g_frame.get();
  if (f == nullptr) [[unlikely]]
    return frame_state_detail::MakeFrame();
  return *f;
}
// The render surface the frame draws on.
inline TPowerGraph& FrameGraph() { return Frame().PowerGraph; }
// What the layers below ask of the frame's state: the time of this tick,
// the drawing surface's size, whether the start-up is done and the menu
// shown, the flag animation's pattern, the frame timer's rate.
uint32_t FrameTimeNow();
void RenderSurfaceSize(int& width, int& height);
int ScreenWidth();
int ScreenHeight();
bool ProgramStarted();
bool MenuShown();
uint8_t FlagAnimationFrame();
void SetFrameRate(int frames_per_second);

// Tests: everything back to its start values (the renderer is finalised).
void ResetFrameState();

}  // namespace vrl
