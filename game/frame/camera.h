// The view: which part of the map the screen shows. Normally centred on the
// followed player; spectators, a dedicated server and demo viewers step
// through the players or fly a free camera with the mouse. Also the small
// per-frame checks that go with the view: team change, the resolution a
// server allows, and the system mouse cursor.
#pragma once
#include <cstdint>

namespace vrl {

struct CameraState {
  int32_t ViewOffsetX = 0, ViewOffsetY = 0;  // screen = world + offset
  uint8_t FreeCamera = 0;
  float FreeCamX = 0, FreeCamY = 0;
  float FreeCamTargetX = 0, FreeCamTargetY = 0;
  uint32_t NextRModeCheck = 0;    // FrameTime of the next resolution check
  uint8_t ServerAllowsRMode = 0;  // client: the server's sv_allow_r_mode
  uint8_t DemoLoaded = 0;         // set by the demo player while a demo is open
  int8_t CursorShown = -1;        // the cursor state last set; -1 none yet
};
// Inline: the drawing code asks for the view offsets at every drawn thing.
inline CameraState& Camera() {
  static constinit CameraState s;
  return s;
}

// The view offsets (ViewOffsetX, ViewOffsetY) read and set.
void GetViewOffset(int& x, int& y);
void SetViewOffset(int x, int y);

void CenterCamera();
// The match start: the menu is left and the view put at 0, 0.
void MatchViewReset();
void FreeCameraMove();
bool SpectatorCameraAllowed();
bool NextPlayerKeyPressed();
void FollowNextPlayer();  // the console command "nextplayer"
bool ToggleFreeCamera();
bool CanChangeTeam();
void ScheduleRModeCheck();
void CheckRModeAllowed();
// Shows the system mouse cursor while the console is open. The cursor's
// visibility is set as a state (only when it changes), never counted.
void UpdateCursorVisibility();

// The frame loop's camera step: after the players' think step, the free
// camera or the centring.
void CameraFrameStep();

void ResetCamera();  // tests

}  // namespace vrl
