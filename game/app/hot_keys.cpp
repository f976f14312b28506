/*
 * Acts on keys the router hands over: it rebuilds the renderer, changes the demo speed and works
 * the in-game menu and the team choice. Those two share GameMenuRow, which is put back to 0 when
 * either is opened here. Enter in either sets KeyLockUntil, since the same key event still goes on
 * to its bind.
 */
#include "game/app/hot_keys.h"

#include <string>

#include "common/key_codes.h"
#include "game/console/console_exec.h"
#include "game/console/console_typing.h"
#include "game/console/end_game.h"
#include "game/console/game_commands.h"
#include "game/frame/camera.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/sound/models.h"
#include "game/sound/music.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"

namespace vrl {

// One frame per step up to 20, two per step above: 0 gives 30, 40 gives 110.
int DemoSpeedRate(int speeddemo) { return speeddemo <= 20 ? speeddemo + 30 : 2 * speeddemo + 30; }

bool ToggleFullScreen() {
  auto& f = Frame();
  // Read before the device goes down, so the restart uses the same backend.
  const VideoBackend backend = f.PowerGraph.Backend();
  FinalizeAll();
  f.PowerGraph.Finalize();
  f.PowerGraph.Windowed = !f.PowerGraph.Windowed;
  if (!f.PowerGraph.Initialize(backend)) {
    ConsolePrint("Error: " + f.PowerGraph.ErrorText());
    // Without a renderer nothing is loaded again; the program is asked to end with exit code 1.
    f.CloseRequested = 1;
    f.ExitCode = 1;
    return false;
  }
  LoadAllGrafix();
  ReloadPlayerModels();
  return true;
}

void DemoSpeedKeys(int key) {
  auto& sd = Vars().speeddemo;
  // Two single steps, each checked against the limits, so 39 stops at 40 and 1 at 0.
  for (int i = 0; i < 2; ++i) {
    if (key == kKeyNumPlus && sd < 40) ++sd;
    if (key == kKeyNumMinus && sd > 0) --sd;
  }
  std::string text = "\"speeddemo\" is set to \"" + std::to_string(sd) + "\"";
  if (Music().DemoCommentPlaying) text += ". ^1WARNING: disbalance with mp3 comment";
  ConsolePrint(text);
  Frame().DXTimer.SetFPS(DemoSpeedRate(sd));
}

void ToggleGameMenu() {
  auto& f = Frame();
  f.GameMenuRow = 0;
  f.GameMenuShown = f.GameMenuShown ? 0 : 1;
  f.ChatOpen = 0;
  CheckChatLine(f.ChatOpen);
}

void JoinChoiceKeys(int key) {
  auto& f = Frame();
  if (key == kKeyDown && f.GameMenuRow < 2) ++f.GameMenuRow;
  if (key == kKeyUp && f.GameMenuRow > 0) --f.GameMenuRow;
  if (key == kKeyEnter) {
    // A console line: the join command's checks and its message (which
    // shows even from a quiet line) are the point.
    static const char* const kJoin[] = {"join auto", "join red", "join blue"};
    // The in-game menu can leave the shared row at 3; a row outside this list joins auto.
    ConsoleExecuteLineQuiet(kJoin[f.GameMenuRow < 3 ? f.GameMenuRow : 0]);
    f.KeyLockUntil = f.FrameTime + 500;
  }
}

void GameMenuKeys(int key) {
  auto& f = Frame();
  const bool team = CanChangeTeam();
  // Without the team row the later ones move up: restart is row 1 instead of 2, leaving is 2
  // instead of 3. Row 0 has no branch, as closing the menu is all it does.
  const int last = team ? 3 : 2;
  if (key == kKeyDown && f.GameMenuRow < last) ++f.GameMenuRow;
  if (key == kKeyUp && f.GameMenuRow > 0) --f.GameMenuRow;
  if (key != kKeyEnter) return;
  const int row = f.GameMenuRow;
  f.GameMenuShown = 0;
  if (team) {
    if (row == 1) {
      ControlFrame().TeamMenuShown = 1;
      // Left at 1, the team choice would open on red instead of auto.
      f.GameMenuRow = 0;
    } else if (row == 2) {
      RestartMatchQuietly();
    } else if (row == 3) {
      EndGameQuietly();
    }
  } else {
    if (row == 1) RestartMatchQuietly();
    if (row == 2) EndGameQuietly();
  }
  f.KeyLockUntil = f.FrameTime + 500;
}

}  // namespace vrl
