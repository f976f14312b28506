/*
 * Holds the steps that make up a game frame, each a small function for the loop to call. Most pass
 * straight on to the drawing, player or match code; the rest walk the eight player slots or
 * advance counters kept in the frame state. Some steps depend on each other: DrawWorldStep zeroes
 * the object count that ObjectSweepStep adds to, and PresentStep arms the renderer for the picture
 * CaptureStep saves.
 */
#include "game/frame/frame_loop.h"

#include <cstdio>

#include "common/game_math.h"
#include "common/key_codes.h"
#include "game/frame/brick_effect.h"
#include "game/frame/camera.h"
#include "game/frame/color_text.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_capture.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/match_clock.h"
#include "game/frame/match_flow.h"
#include "game/frame/overlays.h"
#include "game/frame/particles.h"
#include "game/frame/player_controls.h"
#include "game/frame/player_draw.h"
#include "game/frame/player_markers.h"
#include "game/frame/requested_screens.h"
#include "game/frame/team_choice.h"
#include "game/frame/world_draw.h"
#include "game/sound/music.h"
#include "game/world/items/item_pickup.h"
#include "game/world/items/map_objects.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/steps/area_objects.h"
#include "game/world/steps/cell_effects.h"
#include "game/world/steps/player_think.h"

namespace vrl {

// Moves two brightness values up and down, one step a call. At a limit a call only turns the
// direction and leaves the value alone, so the peak lasts two calls: 250, 255, 255, 250.
void StepGlow() {
  auto& f = Frame();
  if (f.GlowRising) {
    if (f.GlowValue < 255) f.GlowValue += 5;
    else f.GlowRising = 0;
  } else {
    if (f.GlowValue > 150) f.GlowValue -= 5;
    else f.GlowRising = 1;
  }
  // The mirror runs opposite to the value within the same range: 150 gives 255, and 255 gives 150.
  f.GlowMirror = 255 - f.GlowValue + 150;
  if (f.Glow2Rising) {
    // The limit is tested before the step of 2, so an even value goes from 252 to 254 before it
    // turns.
    if (f.Glow2Value < 253) f.Glow2Value += 2;
    else f.Glow2Rising = 0;
  } else {
    if (f.Glow2Value > 200) f.Glow2Value -= 2;
    else f.Glow2Rising = 1;
  }
  f.Glow2Mirror = 255 - f.Glow2Value + 200;
}

// Prints a console line for each key held down, with the code as a character and as a number: code
// 65 gives "KEY-A-65". Code 0 is left out.
void ShowInputKeys() {
  auto& f = Frame();
  for (int code = 1; code < kKeyCodeCount; ++code)
    if (f.DXInput.KeyDown(code)) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "KEY-%c-%d", static_cast<char>(code), code);
      ConsolePrint(buf);
    }
}

// The flag frame moves on at every third call, as the divider counts 0, 1, 2 first; its 14 frames
// (0 to 13) thus take 42 calls. DomAnimPhase has no divider and runs through 0, 1, 2 with a change
// at every call.
void StepAnimationPhases() {
  auto& f = Frame();
  if (f.FlagAnimDivider < 2) {
    ++f.FlagAnimDivider;
  } else {
    f.FlagAnimFrame = f.FlagAnimFrame < 13 ? static_cast<uint8_t>(f.FlagAnimFrame + 1) : 0;
    f.FlagAnimDivider = 0;
  }
  f.DomAnimPhase = f.DomAnimPhase < 2 ? static_cast<uint8_t>(f.DomAnimPhase + 1) : 0;
}

void CaptureMouse(bool active) {
  // Mouse look: the pointer is held inside the window while the console is
  // closed; SDL's relative mouse mode does what centring the cursor did.
  const bool hold = Frame().ConsoleOpen == 0 && active;
  HoldMouse(hold);
}

// Controls are read once, before any slot thinks, so PlayerThink works on this frame's input.
// Empty slots are skipped.
void PlayerControl() {
  ReadPlayerControls();
  for (int slot = 7; slot >= 0; --slot) {
    if (Player(slot) == nullptr) continue;
    PlayerThink(slot);
    BotPort().NormalizeBotAngle(slot);
  }
  // A restart asked for by a finished trix arena run waits for the end of
  // the slot loop.
  RunPendingRestart();
}

void CameraStep() { CameraFrameStep(); }

// Must run before the frame's object sweeps: a reset after them would lose what they counted.
void DrawWorldStep() {
  Frame().FrameObjectCount = 0;
  DrawWorld();
}

void SpecialObjectsStep() {
  auto& so = SpecialObjs();
  if (so.NoSpecialObjects) return;
  // SpecialObjectMax is the last index in use, not a count, hence the <=. The second test keeps
  // the index inside the array whatever the maximum says.
  for (int i = 0; i <= so.SpecialObjectMax && i < kSpecialObjectSlots; ++i)
    if (so.SpecialObjects[i].active == 1) SpecialObjectThink(i);
}

// Called once per layer; the results add up in FrameObjectCount until DrawWorldStep resets it.
void ObjectSweepStep(int layer) { Frame().FrameObjectCount += ObjectSweep(layer); }

void PlayersStep() {
  const bool up = MatchFlow().DrawOrderFlip == 1;
  for (int k = 0; k < 8; ++k) {
    // Visits all eight slots in either direction: k = 2 is slot 2 going up and slot 5 going down.
    // Where players overlap, the direction decides who is drawn last.
    const int slot = up ? k : 7 - k;
    Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    // The drawing pass refreshes the aim point from the position truncated
    // to whole pixels.
    UpdateAimPoint(*p, p->aim, static_cast<double>(Trunc(p->y)), static_cast<double>(Trunc(p->x)));
    DrawPlayer(slot);
  }
}

void ItemPickupStep() {
  // The order is drawn every frame, so two players reaching one item in the
  // same frame get it with equal chances.
  const bool up = Random(2) == 1;
  for (int k = 0; k < 8; ++k)
    if (Tplayer* p = Player(up ? k : 7 - k)) PickupItems(*p);
}

void ParticlesStep() {
  BloodRainStep();
  ParticlesFrame();
}
void PlayerLabelsStep() { DrawPlayerLabels(); }
void GlowsStep() { DrawPlayerGlows(); }
void LiquidsStep() { DrawLiquids(); }
void CrosshairsStep() { DrawCrosshairs(); }
void RequestedScreensStep() { DrawRequestedScreens(); }
void StatusBarsStep() { DrawStatusBars(); }
void HudStep() { DrawHud(); }

void NextPlayerStep() {
  if (NextPlayerKeyPressed()) {
    PrintState().input_guard_frames = 15;
    // Has to be created before FollowNextPlayer; it lives until the end of this block and so spans
    // the whole call.
    QuietOutputScope quiet;
    FollowNextPlayer();
  }
}

void ConnectionNoticeStep() { DrawConnectionNotice(); }
void MagicLevelStep() { MagicLevelTick(); }

// Does nothing unless this side is the server, and then handles remote players only; local ones
// are passed over here.
void RemoteCellEffectsStep() {
  if (NetworkRole() != NetRole::kServer) return;
  for (int slot = 0; slot < 8; ++slot) {
    Tplayer* p = Player(slot);
    if (p != nullptr && p->remote) ApplyCellEffects(*p);
  }
}

void ServerDutiesStep() { ServerMatchDuties(); }

void MatchClockStep() {
  MatchClockFrame();
  TimeWarnings();
}

void TimeLimitStep() { TimeLimitFrame(); }

// The calls run in drawing order, with the end screens, the game menu and the team choice after
// the labels and counters.
void OverlaysStep() {
  DrawStartHint();
  DrawMapInformation();
  DrawVoteLine();
  DrawAwaitingGameState();
  DrawFollowingLabel();
  DrawMessageLines();
  WarmupFrame();
  DrawMatchBanners();
  DrawClock();
  DrawBandwidth();
  DrawRecordingLabel();
  DrawFrameRate();
  DrawMoveDebug();
  DrawObjectCounts();
  DrawEndScreens();
  DrawGameMenu();
  TeamChoiceFrame();
}

void PresentStep() {
  auto& g = Frame().PowerGraph;
  // The capture of this frame is decided now, so the renderer keeps the
  // finished picture when it presents it.
  if (CaptureWanted(MatchFlow().GameFrames)) g.ArmCapture();
  g.EndScene();
  g.Present();
}

// Repeats the test made in PresentStep, so it belongs after that step and before GameFrames
// changes. At frame 10 both say yes and at 11 both say no; a count moved on in between would ask
// for a picture the renderer was not armed to keep.
void CaptureStep() {
  if (CaptureWanted(MatchFlow().GameFrames)) AviDemoCapture();
}

}  // namespace vrl
