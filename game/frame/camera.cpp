/*
 * Decides which part of the map the frame shows and whom it follows. CameraFrameStep either lets
 * the mouse drive the view or centres it on the followed player, and both end in the same
 * ViewOffsetX and ViewOffsetY. FollowNextPlayer and ToggleFreeCamera work as a pair that cycles
 * through the players with the free camera as one stop. The rest guards related choices: team
 * changes, the window size allowed on a server and the system cursor.
 */
#include "game/frame/camera.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "common/game_math.h"
#include "game/frame/frame_state.h"
#include "game/frame/main_window.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

int PlayerCount() {
  int n = 0;
  for (int s = 0; s < kMaxPlayers; ++s)
    if (Player(s)) ++n;
  return n;
}

// Remote players that a person controls (bots run on their own host and
// are not reached over the network as remote players of this kind).
int RemoteHumanCount() {
  int n = 0;
  for (int s = 0; s < kMaxPlayers; ++s) {
    const Tplayer* p = Player(s);
    if (p && p->remote && p->control == 255) ++n;
  }
  return n;
}

}  // namespace

void ResetCamera() { Camera() = CameraState{}; }

void CenterCamera() {
  const Tplayer* p = Player(MatchFlow().FollowedPlayer);
  if (Vars().cameratype != 1 || p == nullptr) return;
  const double px = p->remote ? p->drawx : p->x;
  const double py = p->remote ? p->drawy : p->y;
  // A position that is not finite leaves the view where it was, since converting it to an integer
  // would be undefined.
  if (!std::isfinite(px) || !std::isfinite(py)) return;
  auto& g = Frame().PowerGraph;
  auto& cam = Camera();
  // On a surface 640 wide a player at 100.7 gives 320 - 100 = 220, so adding the offset to a map x
  // puts the player in the middle.
  cam.ViewOffsetX = static_cast<int32_t>(g.Width / 2 - Trunc(px));
  cam.ViewOffsetY = static_cast<int32_t>(g.Height / 2 - Trunc(py));
}

void MatchViewReset() {
  Frame().InMenu = 0;
  PrintState().message_box_shown = 0;  // a new game closes an old refusal's box
  Camera().ViewOffsetX = 0;
  Camera().ViewOffsetY = 0;
}

void FreeCameraMove() {
  // The brick entrance effect is not built yet; it is reached through the
  // world's table until it is, and then called directly.
  WorldToFrame().ResetBrickEffect();
  auto& cam = Camera();
  auto& f = Frame();
  auto& g = f.PowerGraph;
  cam.FreeCamTargetX -= static_cast<float>(f.DXInput.MouseDX());
  cam.FreeCamTargetY -= static_cast<float>(f.DXInput.MouseDY());
  // On a 640-wide surface with 40 columns the offset runs from -895 to 255, so the view may go 255
  // pixels past either edge.
  const float min_x = static_cast<float>(g.Width - 32 * Grid().bricks_x - 255);
  const float min_y = static_cast<float>(g.Height - 16 * Grid().bricks_y - 255);
  // The lower limit is applied last and wins when it is the larger: 20 columns on a surface 1920
  // wide give 1025, and the view is held there. std::clamp would need the limits in order.
  cam.FreeCamTargetX = std::max(min_x, std::min(255.0f, cam.FreeCamTargetX));
  cam.FreeCamTargetY = std::max(min_y, std::min(255.0f, cam.FreeCamTargetY));
  // Covers an eighth of the remaining distance in each call: 80 pixels off target becomes 70.
  cam.FreeCamX -= (cam.FreeCamX - cam.FreeCamTargetX) / 8;
  cam.FreeCamY -= (cam.FreeCamY - cam.FreeCamTargetY) / 8;
  cam.ViewOffsetX = Round32(cam.FreeCamX);
  cam.ViewOffsetY = Round32(cam.FreeCamY);
}

bool SpectatorCameraAllowed() {
  if (Match().DemoPlaying && PlayerCount() == 2 && Grid().bricks_x == 20 && Grid().bricks_y == 30) return false;
  if (NetworkRole() != NetRole::kLocal && (Vars().spectator || Vars().sv_dedicated)) return true;
  return MatchFlow().DemoRecordedRole != RoleByte(NetRole::kLocal);
}

bool NextPlayerKeyPressed() {
  const int32_t* keys = PlayerInput().action_keys;
  if (keys == nullptr || !Frame().DXInput.KeyDown(keys[ACT_FIRE])) return false;
  // Unless the game is dedicated, a player that is not remote keeps the fire key from switching
  // the view.
  if (!Vars().sv_dedicated)
    for (int s = 0; s < kMaxPlayers; ++s)
      if (const Tplayer* p = Player(s); p && !p->remote) return false;
  if (NetworkRole() == NetRole::kLocal && !Camera().DemoLoaded) return false;
  if (!Vars().spectator && !Vars().sv_dedicated && MatchFlow().DemoRecordedRole == RoleByte(NetRole::kLocal))
    return false;
  if (MatchFlow().SecondStatusBar && PlayerCount() <= 2 && Vars().cameratype != 1) return false;
  return PrintState().input_guard_frames == 0;
}

bool ToggleFreeCamera() {
  auto& cam = Camera();
  auto& flow = MatchFlow();
  // Entering starts both the position and the target at the present view, so the camera does not
  // jump. The false result tells FollowNextPlayer to stop on the free camera.
  if (flow.FollowedPlayer == 0 && !cam.FreeCamera) {
    cam.FreeCamera = 1;
    cam.FreeCamX = cam.FreeCamTargetX = static_cast<float>(cam.ViewOffsetX);
    cam.FreeCamY = cam.FreeCamTargetY = static_cast<float>(cam.ViewOffsetY);
    return false;
  }
  if (cam.FreeCamera) {
    cam.FreeCamera = 0;
    flow.FollowedPlayer = 0;
  }
  return true;
}

void FollowNextPlayer() {
  auto& flow = MatchFlow();
  if (!Vars().spectator && !Vars().sv_dedicated && !Match().DemoPlaying) {
    ConsolePrint("You are not spectator");
    return;
  }
  flow.SecondStatusBar = 0;
  if (PlayerCount() == 1 && Player(flow.FollowedPlayer)) return;
  flow.LeadState = 0;
  // Eight steps visit each slot once. With players in slots 2 and 5 and slot 5 followed, the
  // search passes 6 and 7, reaches 0 and turns the free camera on. The next call turns it off,
  // goes back to slot 0, finds it empty and moves on to 2.
  for (int i = 0; i < 8; ++i) {
    flow.FollowedPlayer = static_cast<uint8_t>(flow.FollowedPlayer < 7 ? flow.FollowedPlayer + 1 : 0);
    if (!ToggleFreeCamera() || Player(flow.FollowedPlayer)) break;
  }
}

bool CanChangeTeam() {
  if (!IsTeamGame() || Vars().sv_dedicated || MapInfo().DemoVersion != 0) return false;
  if (NetworkRole() == NetRole::kServer && Match().warmupleft < 250) return false;
  if (NetworkRole() == NetRole::kClient) {
    const int32_t countdown = ServerCountdown();
    if (countdown < 5) return false;
  }
  return true;
}

void ScheduleRModeCheck() { Camera().NextRModeCheck = Frame().FrameTime + 5000; }

void CheckRModeAllowed() {
  auto& f = Frame();
  auto& cam = Camera();
  if (!TickReached(f.FrameTime, cam.NextRModeCheck)) return;
  // Scheduled before the exits below, so the check comes round again whatever they decide.
  ScheduleRModeCheck();
  const NetRole role = NetworkRole();
  if (Match().DemoPlaying || role == NetRole::kLocal || RemoteHumanCount() == 0) return;
  if (role == NetRole::kServer && Vars().sv_allow_r_mode) return;
  if (role == NetRole::kClient && cam.ServerAllowsRMode) return;
  if (f.PowerGraph.Width <= 640) return;
  SetResolution(640, 480);
  ConsolePrint("^5r_mode ^7is ^1NOT ALLOWED ^7on this server.");
}

void UpdateCursorVisibility() {
  const int8_t want = Frame().ConsoleOpen ? 1 : 0;
  auto& cam = Camera();
  if (want == cam.CursorShown) return;
  // The system cursor matters only over our window while it has the
  // keyboard; until then the state is kept for the next frame.
  SDL_Window* window = Frame().PowerGraph.Window();
  const bool focused = window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  if (focused) {
    SDL_ShowCursor(want ? SDL_ENABLE : SDL_DISABLE);
    cam.CursorShown = want;
  } else if (window == nullptr) {
    cam.CursorShown = want;  // no window: nothing to show or hide
  }
}

void CameraFrameStep() {
  // FreeCamera stays set when the spectator camera is not allowed; the view is then centred as
  // usual until it is allowed again.
  if (Camera().FreeCamera && SpectatorCameraAllowed()) FreeCameraMove();
  else CenterCamera();
}

void GetViewOffset(int& x, int& y) {
  x = Camera().ViewOffsetX;
  y = Camera().ViewOffsetY;
}

void SetViewOffset(int x, int y) {
  Camera().ViewOffsetX = x;
  Camera().ViewOffsetY = y;
}

}  // namespace vrl
