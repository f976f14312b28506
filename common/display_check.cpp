#include "common/display_check.h"

#include <cctype>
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

constexpr std::string_view kQtDisplayAdvice =
    ": start it in a desktop session, or over ssh with X forwarding (ssh -X).";

// The longest part of Qt's reason a line carries.
constexpr size_t kReasonMost = 160;

// Appends `text` as plain characters on the one line, shortened to `most`.
void AppendPlain(std::string& line, std::string_view text, size_t most) {
  for (const char c : text.substr(0, most)) {
    const auto u = static_cast<unsigned char>(c);
    line += u >= 0x20 && u != 0x7f ? c : ' ';
  }
  if (text.size() > most) line += "...";
}

constexpr std::string_view kMissingPlugIn = "Could not find the Qt platform plugin \"";

// The Debian package that installs a Qt platform plug-in; empty for a
// name Debian has none for.
std::string_view QtPlugInPackage(std::string_view plugin) {
  std::string name;
  for (const char c : plugin) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "wayland", "wayland-egl", "wayland-xcomposite-glx" ...
  if (name.rfind("wayland", 0) == 0) return "qt6-wayland";
  for (const std::string_view gui : {"xcb", "offscreen", "minimal", "linuxfb", "vkkhrdisplay"})
    if (name == gui) return "libqt6gui6";
  if (name == "eglfs" || name == "minimalegl") return "libqt6opengl6";
  if (name == "vnc") return "qt6-qpa-plugins";
  return {};
}

}  // namespace

const char kGameNoDisplayLine[] =
    "^3No display could be opened (none is named in DISPLAY or WAYLAND_DISPLAY, or the one named does not answer): "
    "running without a window, as VRL_VIDEO=null does.";

bool DisplayNamed() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

bool WaylandReachable() {
  // The client library takes a handed-over socket first, then a full path
  // in WAYLAND_DISPLAY, and otherwise looks in XDG_RUNTIME_DIR, which it
  // takes only as a full path.
  const auto full_path = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && v[0] == '/';
  };
  return Set("WAYLAND_SOCKET") || full_path("WAYLAND_DISPLAY") || full_path("XDG_RUNTIME_DIR");
}

bool GameLeavesVideoToSdl() { return !Set("VRL_VIDEO") && !Set("SDL_VIDEODRIVER"); }

bool QtPlatformNeedsDisplay(int argc, char** argv) {
  std::string_view platform;
  if (const char* v = std::getenv("QT_QPA_PLATFORM")) platform = v;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-platform" || arg == "--platform") platform = argv[i + 1];
  }
  return QtPlatformsNeedDisplay(platform);
}

std::string QtNoDisplayLine(std::string_view program, int argc, char** argv) {
  if (DisplayNamed() || !QtPlatformNeedsDisplay(argc, argv)) return {};
  return std::string(program) + ": no display found (DISPLAY and WAYLAND_DISPLAY are not set)" +
         std::string(kQtDisplayAdvice);
}

std::string QtDisplayFailedLine(std::string_view program, std::string_view reason) {
  reason = reason.substr(0, reason.find('\n'));
  std::string line = std::string(program) + ": the display named in DISPLAY or WAYLAND_DISPLAY cannot be opened";
  if (!reason.empty()) {
    line += " (";
    AppendPlain(line, reason, kReasonMost);
    line += ')';
  }
  return line + std::string(kQtDisplayAdvice);
}

std::string QtMissingPlatformPlugIn(std::string_view warning) {
  if (warning.substr(0, kMissingPlugIn.size()) != kMissingPlugIn) return {};
  warning.remove_prefix(kMissingPlugIn.size());
  const size_t end = warning.find('"');
  if (end == std::string_view::npos) return {};
  return std::string(warning.substr(0, end));
}

std::string QtPlugInMissingLine(std::string_view program, std::string_view plugin) {
  std::string line = std::string(program) + ": the Qt platform plug-in \"";
  AppendPlain(line, plugin, kReasonMost);
  line += "\" is not installed: ";
  const std::string_view package = QtPlugInPackage(plugin);
  if (!package.empty()) line += "install the Debian package " + std::string(package) + ", or ";
  return line + "choose another platform in QT_QPA_PLATFORM.";
}

bool QtDisplayReady(std::string_view program, int argc, char** argv) {
  const std::string line = QtNoDisplayLine(program, argc, argv);
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  return line.empty();
}

}  // namespace vrl
