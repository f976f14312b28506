#include "game/platform/video_probe.h"

#include <SDL.h>

namespace vrl {

bool VideoDriverShowsWindows(std::string_view driver) {
  return !driver.empty() && driver != "offscreen" && driver != "dummy" && driver != "evdev";
}

bool SdlOpensAWindowDriver() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool shows = driver != nullptr && VideoDriverShowsWindows(driver);
  // The window opens on the subsystem as it stands: opening it again
  // would cost the display's connection a second time at every start.
  if (!shows) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shows;
}

}  // namespace vrl
