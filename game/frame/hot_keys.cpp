/*
 * Acts on released keys. FormKeyUp tests one key against a fixed series of steps, and several of
 * them may act on the same key, since only a failed full-screen switch returns early. The order
 * matters: a step sees the flags that earlier steps have just changed, such as a console opened or
 * a menu closed. Commands picked from the menus go to the console as typed lines, and console and
 * chat work goes out through the service tables.
 */
#include "game/frame/hot_keys.h"

#include <string>

#include "game/frame/camera.h"
#include "game/frame/frame_services.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/platform/key_codes.h"
#include "game/sound/models.h"
#include "game/sound/music.h"
#include "game/world/console_print.h"
#include "game/world/game_vars.h"
#include "game/world/match_state.h"
#include "game/world/world_services.h"

namespace vrl {

// The rate climbs by 1 a step up to 20 and by 2 beyond, with a jump between: 0 gives 30, 20 gives
// 50, 21 gives 72 and 40 gives 110.
int DemoSpeedRate(int speeddemo) { return speeddemo <= 20 ? speeddemo + 30 : 2 * speeddemo + 30; }

bool ToggleFullScreen() {
  auto& f = Frame();
  const VideoBackend backend = f.PowerGraph.Backend();
  // Textures belong to the renderer, so they are released before it is finalised and loaded again,
  // with the player models, once it runs in the new mode.
  FinalizeAll();
  f.PowerGraph.Finalize();
  f.PowerGraph.Windowed = !f.PowerGraph.Windowed;
  if (!f.PowerGraph.Initialize(backend)) {
    ConsolePrint("Error: " + f.PowerGraph.ErrorText());
    // Without a renderer the program cannot go on, so it asks to be closed with status 1.
    f.CloseRequested = 1;
    f.ExitCode = 1;
    return false;
  }
  LoadAllGrafix();
  ReloadPlayerModels();
  return true;
}

namespace {

// An index outside the history gives an empty line; the cursor goes to the end of the text either
// way.
void HistoryToLine() {
  auto& ci = ConsoleInput();
  const auto& hist = *ci.CommandHistory;
  const int32_t idx = *ci.CommandHistoryIndex;
  *ci.ConsoleLine = idx >= 0 && static_cast<size_t>(idx) < hist.size() ? hist[static_cast<size_t>(idx)] : std::string();
  *ci.ConsoleCursor = static_cast<int32_t>(ci.ConsoleLine->size());
}

}  // namespace

void FormKeyUp(int key, bool ctrl, bool alt) {
  auto& f = Frame();
  auto& ci = ConsoleInput();
  const bool console_open = *ci.ConsoleOpen != 0;

  // 1. Ctrl+Delete.
  if (ctrl && key == kKeyDelete) FrameToMenu().DeleteSelectedDemo();
  // 2. Alt+Enter: the full-screen switch.
  if (alt && key == kKeyEnter) {
    if (!ToggleFullScreen()) return;
  }
  // 3. Pause, in a local game only.
  if (key == kKeyPause && Match().netstatus == 0) f.DXTimer.MayProcess = !f.DXTimer.MayProcess;
  // 4.-7. The open console's keys.
  if (console_open) {
    if (key == kKeyEnter) *ci.CommandHistoryIndex = 0;
    if (key == kKeyTab && !ci.ConsoleLine->empty()) {
      FrameToConsole().CompleteCommand();
      *ci.ConsoleCursor = static_cast<int32_t>(ci.ConsoleLine->size());
    }
    if (key == kKeyUp) {
      // The index stops at the last entry; with an empty history the limit is -1, so it does not
      // move.
      if (*ci.CommandHistoryIndex < static_cast<int32_t>(ci.CommandHistory->size()) - 1) ++*ci.CommandHistoryIndex;
      HistoryToLine();
    }
    if (key == kKeyDown) {
      if (*ci.CommandHistoryIndex > 0) --*ci.CommandHistoryIndex;
      HistoryToLine();
    }
  }
  // 8. Demo playback speed.
  if ((key == kKeyNumPlus || key == kKeyNumMinus) && Match().DemoPlaying) {
    auto& sd = Vars().speeddemo;
    // Two single steps, each checked against the range, so 39 goes to 40 and stops there.
    for (int i = 0; i < 2; ++i) {
      if (key == kKeyNumPlus && sd < 40) ++sd;
      if (key == kKeyNumMinus && sd > 0) --sd;
    }
    std::string text = "\"speeddemo\" is set to \"" + std::to_string(sd) + "\"";
    if (Music().DemoCommentPlaying) text += ". ^1WARNING: disbalance with mp3 comment";
    ConsolePrint(text);
    f.DXTimer.SetFPS(DemoSpeedRate(sd));
  }
  // 9. Esc outside the front-end menu.
  if (key == kKeyEsc && !f.InMenu) {
    if (f.ChatOpen) {
      f.ChatOpen = 0;
      FrameToConsole().CheckChatLine();
    } else {
      f.GameMenuRow = 0;
      f.GameMenuShown = f.GameMenuShown ? 0 : 1;
      f.ChatOpen = 0;
      FrameToConsole().CheckChatLine();
    }
  }
  // 10. The join choice overlay.
  if (f.TeamMenuShown == 1 && *ci.ConsoleOpen == 0 && f.GameMenuShown == 0) {
    if (key == kKeyDown && f.GameMenuRow < 2) ++f.GameMenuRow;
    if (key == kKeyUp && f.GameMenuRow > 0) --f.GameMenuRow;
    if (key == kKeyEnter) {
      // The menu's choices run the console's own words (above the frame), so
      // they take the road of a typed line with its checks and messages.
      static const char* const kJoin[] = {"join auto", "join red", "join blue"};
      ConsoleExecuteQuiet(kJoin[f.GameMenuRow < 3 ? f.GameMenuRow : 0]);
      f.KeyLockUntil = f.FrameTime + 500;
    }
  }
  // 11. The in-game menu.
  if (f.GameMenuShown == 1 && *ci.ConsoleOpen == 0) {
    const bool team = CanChangeTeam();
    // Row 0 only closes the menu; the team row comes next when a change is allowed, which moves
    // restart and disconnect down by one.
    const int last = team ? 3 : 2;
    if (key == kKeyDown && f.GameMenuRow < last) ++f.GameMenuRow;
    if (key == kKeyUp && f.GameMenuRow > 0) --f.GameMenuRow;
    if (key == kKeyEnter) {
      // "restart" and "disconnect" are the console's words (above the
      // frame): the menu runs them as typed lines.
      const int row = f.GameMenuRow;
      f.GameMenuShown = 0;
      if (team) {
        if (row == 1) {
          // The join choice was tested above, before this flag is set, so the Enter that opens it
          // cannot also pick a row.
          f.TeamMenuShown = 1;
          f.GameMenuRow = 0;
        } else if (row == 2) {
          ConsoleExecuteQuiet("restart");
        } else if (row == 3) {
          ConsoleExecuteQuiet("disconnect");
        }
      } else {
        if (row == 1) ConsoleExecuteQuiet("restart");
        if (row == 2) ConsoleExecuteQuiet("disconnect");
        f.KeyLockUntil = f.FrameTime + 500;
      }
    }
  }
  // 12. The console keys.
  if ((key == kKeyConsole1 || key == kKeyConsole2) && !f.MenuEditActive) {
    if (f.GameMenuShown) {
      f.GameMenuShown = 0;
      f.KeyLockUntil = f.FrameTime + 500;
    }
    if (*ci.ConsoleOpen) {
      ci.ConsoleLine->clear();
      *ci.ConsoleOpen = 0;
      *ci.CommandHistoryIndex = 0;
    } else {
      *ci.ConsoleOpen = 1;
      *ci.ConsoleCursor = 0;
      // Opening the console closes the chat line, and the bind step below then finds the console
      // open and skips this key.
      f.ChatOpen = 0;
      FrameToConsole().CheckChatLine();
    }
  }
  // 13. The command bound to the key.
  if (!f.InMenu && *ci.ConsoleOpen == 0 && (!f.ChatOpen || key == kKeyEnter) ) FrameToConsole().RunKeyBind(key);
}

}  // namespace vrl
