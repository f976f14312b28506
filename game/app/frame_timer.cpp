/*
 * Runs one tick: DXTimerTimer does the shared prologue, then MenuTick or GameFrame finishes the
 * scene it began, as InMenu says. The steps return nothing to each other and meet only in shared
 * records such as Frame(), so their order decides what each one sees and what is drawn over what.
 * Both kinds of tick run NetworkFrame, the menu's after its picture is presented, the game's
 * before.
 */
#include "game/app/frame_timer.h"

#include "game/app/app_state.h"
#include "game/app/key_router.h"
#include "game/botapi/bot_frame.h"
#include "game/console/console_draw.h"
#include "game/demo/demo_frame.h"
#include "game/frame/brick_effect.h"
#include "game/frame/camera.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_loop.h"
#include "game/frame/frame_state.h"
#include "game/menu/menu_frame.h"
#include "game/net/net_services.h"
#include "game/net/player_sync.h"
#include "game/platform/power_timer.h"
#include "game/sound/music.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"

namespace vrl {

void DemoStep() { DemoFrame(); }
void BotStep() { BotFrame(); }

void NetworkStep() {
  SyncFrame();
  NetworkFrame();
}

void MenuTick() {
  // Must come before MenuFrame, whose pages work from the input this walk records.
  RouteMenuFrameInput();
  // The menu draws and presents its frame itself.
  MenuFrame();
  // The connect deadline, then the queue.
  NetworkFrame();
}

void GameFrame() {
  auto& f = Frame();
  f.PowerGraph.SetDrawOffset(0, 0);
  f.PowerGraph.ResetClipRect();
  CheckRModeAllowed();
  PartEngine().Update();
  StepBrickEffect();
  StepAnimationPhases();
  if (PrintState().input_guard_frames > 0) --PrintState().input_guard_frames;
  CaptureMouse(App().Active != 0);
  PlayerControl();
  CameraStep();
  DrawWorldStep();
  SpecialObjectsStep();
  // The argument tells the frame's three sweeps apart: 0 before the players, 1 after the
  // particles, 2 after the glows.
  ObjectSweepStep(0);
  PlayersStep();
  ItemPickupStep();
  ParticlesStep();
  ObjectSweepStep(1);
  PlayerLabelsStep();
  GlowsStep();
  ObjectSweepStep(2);
  LiquidsStep();
  CrosshairsStep();
  RequestedScreensStep();
  StatusBarsStep();
  HudStep();
  DemoStep();
  BotStep();
  NextPlayerStep();
  ConnectionNoticeStep();
  MagicLevelStep();
  RemoteCellEffectsStep();
  ServerDutiesStep();
  MatchClockStep();
  TimeLimitStep();
  OverlaysStep();
  DrawConsole();
  NetworkStep();
  MenuFadeStep();
  PresentStep();
  // Cleared at the end so that one click serves one game frame and is not met again in the next.
  f.MouseClicked = 0;
  CaptureStep();
}

void DXTimerTimer() {
  auto& f = Frame();
  // Tick prologue.
  f.FrameTime = GetTickCount();
  if (App().ShowInput) ShowInputKeys();
  // With psyhodelia on, the clear is skipped and the frame is drawn over what the target holds.
  // The mask keeps 24 bits of colour under full alpha: 0x102030 gives 0xFF102030.
  if (!Vars().psyhodelia) f.PowerGraph.Clear(0xFF000000u + (Vars().fill_bgr & 0xFFFFFFu));
  f.PowerGraph.BeginScene();
  f.PowerGraph.Antialias = false;
  StepGlow();
  // A tick made up before the pass's last one stands for a time before the
  // events the pass brought: its poll holds no key pressed meanwhile.
  if (f.DXTimer.TicksLeftInPass() > 0) f.DXInput.UpdateMissed();
  else f.DXInput.Update();
  MusicFrame();
  UpdateCursorVisibility();
  if (f.InMenu) {
    MenuTick();
    return;
  }
  GameFrame();
}

}  // namespace vrl
