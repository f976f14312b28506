#include "game/platform/video_probe.h"

#include <SDL.h>

#include <string>

#include "common/display_check.h"

namespace vrl {
namespace {

// SDL's video drivers in its own order of trying them, but for `left_out`,
// as a list for its video driver hint.
std::string VideoDriversBut(std::string_view left_out) {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (name == nullptr || name == left_out) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

}  // namespace

bool VideoDriverShowsWindows(std::string_view driver) {
  return !driver.empty() && driver != "offscreen" && driver != "dummy" && driver != "evdev";
}

bool SdlOpensAWindowDriver() {
  // A Wayland driver that cannot reach a compositor is not tried: the
  // client library would say so on standard error at every start of a
  // server run as a service, ahead of the game's own line.
  if (!WaylandReachable()) SDL_SetHint(SDL_HINT_VIDEODRIVER, VideoDriversBut("wayland").c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool shows = driver != nullptr && VideoDriverShowsWindows(driver);
  // The window opens on the subsystem as it stands: opening it again
  // would cost the display's connection a second time at every start.
  if (!shows) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shows;
}

}  // namespace vrl
