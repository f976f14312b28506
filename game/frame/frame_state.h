// The globals of the game program's frame, start-up and main window: the
// directories and start-up values, the frame loop's oscillators and
// counters, what is shown over the game (console, chat line, in-game
// menus), the ban list and the platform objects (renderer, frame timer,
// input). One instance, reset by ResetFrameState.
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

// The switches for tests and servers, read once at start.
struct ProgramSwitches {
  VideoBackend video = VideoBackend::Window;  // VRL_VIDEO
  WindowRaster raster = WindowRaster::Auto;   // VRL_RASTER
  bool fixed_clock = false;                   // VRL_FIXED_CLOCK=1
  bool has_seed = false;                      // VRL_SEED
  uint32_t seed = 0;
  std::string bind_address;  // VRL_BIND (for the UDP endpoint)
  int64_t quit_after = -1;   // VRL_QUIT_AFTER: ticks; -1 never
  std::string input_script;  // VRL_INPUT_SCRIPT file
  std::string home;          // VRL_HOME
};
// Reads the switches from the environment.
ProgramSwitches ReadProgramSwitches();

struct FrameState {
  // Program and directories.
  std::string ProgramDir;           // the directory of the program file
  std::string BaseDir;              // ProgramDir + "/basevrl", or VRL_HOME
  std::string GameDir;              // ProgramDir + "/" + GameDirName; empty when none
  std::string GameDirName;          // the "+game" name; empty when none
  std::vector<std::string> Params;  // command-line parameters 1..n as given
  ProgramSwitches Switches;

  // Start-up values.
  std::string StartMap, StartDemo, StartConnect, StartExec;
  uint8_t StartInLobby = 0;
  uint8_t LobbyState = 0;
  uint8_t DontSaveConfig = 0;
  std::string BotDllName = "bot.dll";
  uint8_t Started = 0;
  uint8_t InMenu = 1;
  uint8_t BirthdayFlag = 0;
  int32_t DesktopWidth = 640, DesktopHeight = 480;
  std::array<double, 361> SinTable{}, CosTable{};
  uint8_t NoGamma = 0;
  int32_t OpaqueFormat = kFormatX8R8G8B8;
  int32_t AlphaFormat = kFormatA8R8G8B8;
  std::string LocalAddressText, HostAddressText;
  uint8_t ShowInput = 0;  // "+showinput"
  // vrlsetup.ini values kept for later steps.
  std::string LobbyAddress;
  int32_t LobbyPort = 10003;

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
  int64_t TicksRun = 0;  // ticks since start (input script clock, VRL_QUIT_AFTER)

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

  // Shutdown and main window.
  std::vector<std::string> ConnectHistory;  // at most six addresses
  std::vector<std::string> BanList;         // banned addresses, memory only
  uint8_t Active = 1;                       // the program is the active one
  uint8_t CloseRequested = 0;
  uint8_t Closed = 0;
  int ExitCode = 0;

  // Gamma.
  GammaRamp SavedGammaRamp;
  uint8_t GammaSaved = 0;
  float GammaValue = 1.1f;  // the last value applied (kept when nothing can be set)
  GammaRamp CurrentRamp;

  // Frame capture.
  uint32_t AviFrameCounter = 0;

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
