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

// Whether the Wayland client library could reach a compositor from this
// environment: a socket handed over (WAYLAND_SOCKET), a WAYLAND_DISPLAY
// naming the socket by its full path, or a runtime directory
// (XDG_RUNTIME_DIR, a full path) to find the socket in. Without any of
// them the library only writes an error of its own on standard error.
bool WaylandReachable();

// The game: true when the user chose neither a back end (VRL_VIDEO) nor an
// SDL video driver (SDL_VIDEODRIVER), so that SDL picks the driver of the
// window and the game runs without one when no driver shows windows.
bool GameLeavesVideoToSdl();
// What the game says then: no display was named, or the one named did not
// answer, or no other driver (a console's DRM device) opened.
extern const char kGameNoDisplayLine[];

// The Qt programs. Whether Qt's platform (QT_QPA_PLATFORM or a "-platform"
// argument; by default X11 or Wayland) needs a display server.
bool QtPlatformNeedsDisplay(int argc, char** argv);
// The line to end with (exit status 1) when that platform needs a display
// and none is named; empty when the program can start.
std::string QtNoDisplayLine(std::string_view program, int argc, char** argv);
// False, the line printed on standard error, when that line is not empty.
bool QtDisplayReady(std::string_view program, int argc, char** argv);
// The line to end with when a display is named but Qt could not open it;
// `reason` is Qt's own first word on it (its first line, shortened), left
// out when empty.
std::string QtDisplayFailedLine(std::string_view program, std::string_view reason);

// The platform plug-in a warning of Qt's says it could not find (`Could not
// find the Qt platform plugin "NAME" in ...`); empty for any other text.
std::string QtMissingPlatformPlugIn(std::string_view warning);
// The line to end with when Qt found no plug-in for the platforms asked
// for: it names `plugin` and the Debian package that holds it, where known.
std::string QtPlugInMissingLine(std::string_view program, std::string_view plugin);

}  // namespace vrl
