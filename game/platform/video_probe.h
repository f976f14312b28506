// Whether the game, left to SDL's own choice of video driver, can show a
// window: SDL tries its drivers in its order (X11, Wayland, the console's
// DRM device ...) and, when none of them opens, settles on one that draws
// nowhere. Asked once at start, before anything else opens the video
// subsystem.
#pragma once
#include <string_view>

namespace vrl {

// False for the drivers that show nothing ("offscreen", "dummy", "evdev"):
// SDL takes them as its last resort or when asked for by name.
bool VideoDriverShowsWindows(std::string_view driver);

// Opens SDL's video subsystem with SDL's own choice of driver, Wayland left
// out where it cannot be reached: true when the driver it opened shows
// windows, and the subsystem is left open for the window (SDL_Quit at the
// program's end closes it); false, closed.
bool SdlOpensAWindowDriver();

}  // namespace vrl
