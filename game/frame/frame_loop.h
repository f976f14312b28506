// The frame routine, Tmainform.DXTimerTimer: one game tick of 20 ms. The
// tick prologue stamps the time, clears and begins the scene, steps the glow
// oscillators, polls input and the music; then either a menu frame or a game
// frame runs, each step in its fixed order. Steps that belong to other parts
// of the program call their routines (the world directly, the layers above
// through the tables of frame_services.h); each step is one function of its
// own.
#pragma once
#include <cstdint>

namespace vrl {

void DXTimerTimer();

// The steps, in their order (exposed for tests).
void StepGlow();
void ShowInputKeys();
void MenuTick();
void GameFrame();
void StepAnimationPhases();
void CaptureMouse();
void PlayerControl();
void CameraStep();
void DrawWorldStep();
void SpecialObjectsStep();
void ObjectSweepStep(int layer);
void PlayersStep();
void ItemPickupStep();
void ParticlesStep();
void PlayerLabelsStep();
void GlowsStep();
void LiquidsStep();
void CrosshairsStep();
void RequestedScreensStep();  // bloodmonitor, the help picture, the greeting
void StatusBarsStep();
void HudStep();
void DemoStep();
void BotStep();
void NextPlayerStep();
void ConnectionNoticeStep();
void MagicLevelStep();
void RemoteCellEffectsStep();
void ServerDutiesStep();
void MatchClockStep();
void TimeLimitStep();
void OverlaysStep();
void ConsoleStep();
void NetworkStep();
void FadeStep();
void PresentStep();
void CaptureStep();

}  // namespace vrl
