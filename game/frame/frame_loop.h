// The frame's named steps of one game tick (Tmainform.DXTimerTimer runs
// them, in their fixed order, from the program shell: game/app/frame_timer.h).
// Steps that belong to other parts of the program call their routines (the
// world directly, the layers above through the tables of frame_services.h);
// each step is one function of its own.
#pragma once
#include <cstdint>

namespace vrl {

// The steps, in their order (exposed for tests).
void StepGlow();
void ShowInputKeys();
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
void NetworkStep();
void PresentStep();
void CaptureStep();

}  // namespace vrl
