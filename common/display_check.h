// Whether a program started without a display (over ssh, from a service)
// can open a window. Checked once at start, before any window library is
// asked, so that the user reads one line saying what is missing instead of
// a library's abort.
#pragma once
#include <string>
#include <string_view>

namespace vrl {

// A display server is named in the environment: DISPLAY (X11) or
// WAYLAND_DISPLAY (Wayland).
bool DisplayNamed();

// The game: true when it would open a window (no VRL_VIDEO, no
// SDL_VIDEODRIVER of the user's choosing) and no display is named.
bool GameLacksDisplay();
extern const char kGameNoDisplayLine[];

// The Qt programs: the line to end with (exit status 1) when Qt's platform
// (QT_QPA_PLATFORM or a "-platform" argument; by default X11 or Wayland)
// needs a display and none is named; empty when the program can start.
std::string QtNoDisplayLine(std::string_view program, int argc, char** argv);
// False, the line printed on standard error, when that line is not empty.
bool QtDisplayReady(std::string_view program, int argc, char** argv);

}  // namespace vrl
