#include "game/app/frame_timer.h"

#include "game/frame/brick_effect.h"
#include "game/frame/camera.h"
#include "game/frame/color_text.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_loop.h"
#include "game/frame/frame_services.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/platform/power_timer.h"
#include "game/sound/music.h"
#include "game/world/console_print.h"
#include "game/world/game_vars.h"
#include "game/world/world_services.h"

namespace vrl {

namespace {

void DrawMessageBoxAlone() {
  const auto& ps = PrintState();
  if (!ps.message_box_shown) return;
  auto& g = Frame().PowerGraph;
  const int menucolor = Vars().menucolor;
  const int top = g.Height / 2 - 40;
  g.FillRect(g.Width / 2 - 180, top, 360, 80, PanelColors[menucolor < 17 ? menucolor : 0], 4);
  DrawCenteredText(ps.message_box_title, top + 8, 6);
  DrawCenteredText(ps.message_box_line1, top + 36, 1);
  DrawCenteredText(ps.message_box_line2, top + 54, 1);
}

}  // namespace

void MenuTick() {
  if (FrameToMenu().MenuFrame) {
    FrameToMenu().MenuFrame();
  } else {
    // No menu yet: the message box (a refused map or demo) and the console
    // are still shown on the cleared frame, so the screen says why.
    DrawMessageBoxAlone();
    FrameToConsole().DrawConsole();
    Frame().PowerGraph.EndScene();
    Frame().PowerGraph.Present();
  }
  FrameToNet().FlushQueue();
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
  CaptureMouse();
  PlayerControl();
  CameraStep();
  DrawWorldStep();
  SpecialObjectsStep();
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
  ConsoleStep();
  NetworkStep();
  FadeStep();
  PresentStep();
  f.MouseClicked = 0;
  CaptureStep();
}

void DXTimerTimer() {
  auto& f = Frame();
  // Tick prologue.
  f.FrameTime = GetTickCount();
  ShowInputKeys();
  if (!Vars().psyhodelia) f.PowerGraph.Clear(0xFF000000u + (Vars().fill_bgr & 0xFFFFFFu));
  f.PowerGraph.BeginScene();
  f.PowerGraph.Antialias = false;
  StepGlow();
  f.DXInput.Update();
  MusicFrame();
  UpdateCursorVisibility();
  if (f.InMenu) {
    MenuTick();
    return;
  }
  GameFrame();
}

}  // namespace vrl
