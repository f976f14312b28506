// The frame's named steps of one game tick (Tmainform.DXTimerTimer runs
// them, in their fixed order, from the program shell: game/app/frame_timer.h).
// Steps that belong to the layers above (the demos, the plug-in, the
// network) are the shell's own (game/app/frame_timer.h), which calls them
// directly; each step is one function of its own.
#pragma once
#include <cstdint>

namespace vrl {

// The steps, in their order (exposed for tests).
void StepGlow();
// "+showinput": the codes of the keys held this frame are printed.
void ShowInputKeys();
void StepAnimationPhases();
// `active`: the program is the active one.
void CaptureMouse(bool active);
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
void NextPlayerStep();
void ConnectionNoticeStep();
void MagicLevelStep();
void RemoteCellEffectsStep();
void ServerDutiesStep();
void MatchClockStep();
void TimeLimitStep();
void OverlaysStep();
void PresentStep();
void CaptureStep();

}  // namespace vrl
