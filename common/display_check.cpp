#include "common/display_check.h"

#include <cstdio>
#include <cstdlib>

namespace vrl {
namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0;
}

// Whether every platform of a Qt platform list ("wayland;xcb", each perhaps
// with ":options") needs a display server; an empty list is Qt's default.
bool QtPlatformsNeedDisplay(std::string_view list) {
  while (!list.empty()) {
    const size_t end = list.find(';');
    std::string_view entry = list.substr(0, end);
    entry = entry.substr(0, entry.find(':'));
    if (!entry.empty() && entry != "xcb" && entry.substr(0, 7) != "wayland") return false;
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
  }
  return true;
}

}  // namespace

const char kGameNoDisplayLine[] =
    "^3No display found (DISPLAY and WAYLAND_DISPLAY are not set): running without a window, as VRL_VIDEO=null "
    "does.";

bool DisplayNamed() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

bool GameLacksDisplay() { return !Set("VRL_VIDEO") && !Set("SDL_VIDEODRIVER") && !DisplayNamed(); }

std::string QtNoDisplayLine(std::string_view program, int argc, char** argv) {
  if (DisplayNamed()) return {};
  std::string_view platform;
  if (const char* v = std::getenv("QT_QPA_PLATFORM")) platform = v;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-platform" || arg == "--platform") platform = argv[i + 1];
  }
  if (!QtPlatformsNeedDisplay(platform)) return {};
  return std::string(program) +
         ": no display found (DISPLAY and WAYLAND_DISPLAY are not set): start it in a desktop session, or over ssh "
         "with X forwarding (ssh -X).";
}

bool QtDisplayReady(std::string_view program, int argc, char** argv) {
  const std::string line = QtNoDisplayLine(program, argc, argv);
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  return line.empty();
}

}  // namespace vrl
