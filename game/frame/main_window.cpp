/*
 * Changes the video mode and the window, and carries out the console commands for both. Changes of
 * size, full screen or border are first written into the PowerGraph fields; VidRestart then takes
 * the device down, makes it again and reloads graphics and player models. ZoomWindow and the
 * fixed-size commands act on the SDL window alone and leave the device size as it is. The pointer
 * functions hold the game's cursor inside the device surface.
 */
#include "game/frame/main_window.h"

#include <SDL.h>

#include <algorithm>

#include "common/game_math.h"
#include "common/key_codes.h"
#include "common/text_words.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/sound/models.h"
#include "game/world/map/map_grid.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

void PowerGraphDeviceLost(bool active) {
  auto& f = Frame();
  if (active && f.PowerGraph.DeviceLost()) f.PowerGraph.ResetDevice();
}

void SetResolution(int width, int height) {
  auto& f = Frame();
  auto& g = f.PowerGraph;
  g.Width = width;
  g.Height = height;
  // The size fields must be set before this, since the restart makes the device again with the new
  // mode.
  VidRestart();
  ConsolePrint("resolution: " + std::to_string(g.Width) + "x" + std::to_string(g.Height));
  FitViewToMap();
  // A zoomed (borderless) window is zoomed again at the new mode.
  if (g.Windowed && g.Borderless && g.Window() != nullptr) ZoomWindow();
  // A window that did not get the mode's size loses its border and is made
  // anew at that size.
  if (SDL_Window* w = g.Window()) {
    int cw = 0, ch = 0;
    SDL_GetWindowSize(w, &cw, &ch);
    if (cw != width || ch != height) {
      g.Borderless = true;
      SDL_SetWindowBordered(w, SDL_FALSE);
      SDL_SetWindowSize(w, width, height);
      VidRestart();
    }
  }
  // The mode is already set by now, so this only warns. One dimension is enough: 1024 x 768 on a
  // 1280 x 720 desktop warns because of the height.
  if (f.DesktopWidth < width || f.DesktopHeight < height)
    ConsolePrint("Current window size is bigger than your display resolution. Use Fullscreen mode.");
}

void VidRestart() {
  auto& f = Frame();
  // Order matters: loaded resources are released while their device still exists, the backend is
  // read before Finalize so the same one comes back, and graphics are loaded only once the new
  // device has been made.
  FinalizeAll();
  const VideoBackend backend = f.PowerGraph.Backend();
  f.PowerGraph.Finalize();
  // The result is deliberately not tested: a failed device leaves the
  // renderer without output until the next restart.
  f.PowerGraph.Initialize(backend);
  LoadAllGrafix();
  ReloadPlayerModels();
}

void GoFullScreen() {
  auto& f = Frame();
  if (!f.PowerGraph.Windowed) {
    ConsolePrint("already in fullscreen mode");
    return;
  }
  f.PowerGraph.Windowed = false;
  f.PowerGraph.Borderless = true;
  VidRestart();
}

void GoWindow() {
  auto& f = Frame();
  if (f.PowerGraph.Windowed) {
    ConsolePrint("already in windowed mode");
    return;
  }
  f.PowerGraph.Windowed = true;
  f.PowerGraph.Borderless = false;
  VidRestart();
}

void WireframeCommand() {
  auto& g = Frame().PowerGraph;
  g.FillMode = g.FillMode == TPowerGraph::kFillSolid ? TPowerGraph::kFillWireframe : TPowerGraph::kFillSolid;
}

void DisplayRefreshCommand(bool is_number, int32_t hz) {
  auto& f = Frame();
  if (f.PowerGraph.Windowed) {
    ConsolePrint("this command for fullscreen mode only");
    return;
  }
  // Two refusals with different messages: a value that does not fit 0..255 is invalid, and one
  // that fits must still lie in 60..160. So 300 prints "invalid value" and 200 prints "value out
  // of range".
  if (!is_number || hz < 0 || hz > 255) {
    ConsolePrint("invalid value");
    return;
  }
  if (hz < 60 || hz > 160) {
    ConsolePrint("value out of range");
    return;
  }
  f.PowerGraph.RefreshRate = hz;
  FinalizeAll();
  const VideoBackend backend = f.PowerGraph.Backend();
  f.PowerGraph.Finalize();
  // Unlike in VidRestart, a failure here counts: the exit code becomes 1, a close is requested and
  // the graphics are not loaded.
  if (!f.PowerGraph.Initialize(backend)) {
    ConsolePrint("Error: " + f.PowerGraph.ErrorText());
    f.ExitCode = 1;
    RequestClose();
    return;
  }
  LoadAllGrafix();  // textures and fonts; player models stay as they are
}

void RModeCommand(const std::string& word1) {
  auto& g = Frame().PowerGraph;
  if (word1.empty()) {
    std::string mode;
    // The mode number is found from the width alone; the height is only printed.
    if (g.Width == 640) mode = "1^7\"";
    if (g.Width == 800) mode = "2^7\"";
    if (g.Width == 1024) mode = "3^7\"";
    ConsolePrint("Current ^2r_mode^7 is \"^2" + mode + " " + std::to_string(g.Width) + "x" + std::to_string(g.Height) +
                 ". [^21^7-^3640x480^7; ^22^7-^3800x600^7; ^23^7-^31024x768^7]");
    return;
  }
  if (word1 == "1") SetResolution(640, 480);
  else if (word1 == "2") SetResolution(800, 600);
  else if (word1 == "3") SetResolution(1024, 768);
  else ConsolePrint("invalid value.");
}

void ZoomWindow() {
  auto& f = Frame();
  if (!f.PowerGraph.Windowed) {
    ConsolePrint("command works only at the windowed mode");
    return;
  }
  SDL_Window* w = f.PowerGraph.Window();
  if (w == nullptr) return;
  int cw = 0, ch = 0;
  SDL_GetWindowSize(w, &cw, &ch);
  // The window's present width decides the direction of the toggle: at any width but the desktop's
  // it is spread over the desktop, otherwise it returns to the device size.
  if (cw != f.DesktopWidth) {
    f.PowerGraph.Borderless = true;
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, 0, 0);
    SDL_SetWindowSize(w, f.DesktopWidth, f.DesktopHeight);
  } else {
    // The border comes back only when the mode is narrower than the desktop; a 1024 wide mode on a
    // 1024 wide desktop stays borderless.
    if (f.PowerGraph.Width < f.DesktopWidth) {
      f.PowerGraph.Borderless = false;
      SDL_SetWindowBordered(w, SDL_TRUE);
    }
    SDL_SetWindowSize(w, f.PowerGraph.Width, f.PowerGraph.Height);
  }
}

void WindowSizesCommand() {
  const auto& g = Frame().PowerGraph;
  // Without a window, the device size is printed for both lines.
  int cw = g.Width, ch = g.Height;
  if (SDL_Window* w = g.Window()) SDL_GetWindowSize(w, &cw, &ch);
  ConsolePrint("client wh:" + std::to_string(cw) + "x" + std::to_string(ch));
  ConsolePrint("pd wh:" + std::to_string(g.Width) + "x" + std::to_string(g.Height));
}

void BigWindowCommand() {
  if (SDL_Window* w = Frame().PowerGraph.Window()) SDL_SetWindowSize(w, 1200, 1200);
}

void SmallWindowCommand() {
  if (SDL_Window* w = Frame().PowerGraph.Window()) {
    SDL_SetWindowSize(w, 320, 200);
    SDL_SetWindowPosition(w, 100, 100);
  }
}

void PlacePointer(int64_t x, int64_t y) {
  auto& f = Frame();
  // Clamping happens in 64 bits, before the narrowing, so a large sum cannot wrap to the other
  // side. At width 640 the last column is 639. The inner max keeps the upper bound at 0 or more,
  // because std::clamp needs a range that is not reversed.
  f.CursorX = static_cast<int32_t>(std::clamp<int64_t>(x, 0, std::max(0, f.PowerGraph.Width - 1)));
  f.CursorY = static_cast<int32_t>(std::clamp<int64_t>(y, 0, std::max(0, f.PowerGraph.Height - 1)));
}

void WarpPointer(int x, int y) {
  PlacePointer(x, y);
  // The system pointer gets the position already held inside the surface, not the raw x and y, so
  // both pointers agree.
  Frame().PowerGraph.WarpPointer(Frame().CursorX, Frame().CursorY);
}

void MinimizeWindow() {
  if (SDL_Window* w = Frame().PowerGraph.Window()) SDL_MinimizeWindow(w);
}

bool RestoreOwnWindow(const std::string& title) {
  SDL_Window* w = Frame().PowerGraph.Window();
  if (w == nullptr) return false;
  const char* t = SDL_GetWindowTitle(w);
  const std::string own = LowerCase(std::string(t ? t : "").substr(0, 79));
  const std::string wanted = LowerCase(title);
  // A prefix is enough, so an empty title matches whatever the window is called. The window's own
  // title was cut to 79 bytes, so a longer wanted title does not match.
  if (own != wanted && own.compare(0, wanted.size(), wanted) != 0) return false;
  SDL_RestoreWindow(w);
  SDL_RaiseWindow(w);
  return true;
}

void RandomModels() {
  auto& f = Frame();
  if (f.InMenu) {
    ConsolePrint("This command is not available from mainmenu");
    return;
  }
  Vars().enemymodel = "";
  auto& mt = ModelTable();
  for (int slot = 0; slot < 8; ++slot) {
    Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    // In a live game, players whose control is 0 keep their model; in a playback all occupied
    // slots are changed.
    if (p->control == 0 && !Match().DemoPlaying) continue;
    // With an empty table there is nothing to draw from, and the index below would be out of
    // range.
    if (mt.ModelCount == 0) continue;
    const int idx = Random(mt.ModelCount - 1);
    p->model = ModelEntryName(mt.Models[static_cast<size_t>(idx)]);
    AssignPlayerModel(*p);
  }
}

void RequestClose() { Frame().CloseRequested = 1; }

void HalfQuit() {
  auto& f = Frame();
  f.DXTimer.MayProcess = false;
  f.PowerGraph.SetVisible(false);
}

}  // namespace vrl
