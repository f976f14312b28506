/*
 * Checks how display settings in the environment, and Qt's own messages, turn into start-up
 * decisions and the lines shown to the user. Each test walks a table whose rows give the inputs
 * and the expected result, and a row's text labels its failures. Where a row concerns the
 * environment, its variables are set before the call under test. kUnset and an empty string are
 * separate inputs, as several rows check that both count as nothing chosen.
 */
#include "common/display_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/common/scoped_environment.h"

namespace {

using vrltest::Environment;
using vrltest::kUnset;

// The platform choice decides whether a display is needed at all. The last two rows show that
// -platform outranks QT_QPA_PLATFORM: offscreen in the variable with xcb as the argument is
// refused. In a list, one entry that needs no display is enough, so "wayland;offscreen" passes
// while "wayland-egl;xcb" does not.
TEST(DisplayCheck, QtProgramsWithoutADisplay) {
  const struct {
    const char* what;
    std::optional<std::string> display, wayland, platform;
    std::vector<std::string> args;
    bool refused;
  } cases[] = {
      {"nothing set: Qt's default needs a display", kUnset, kUnset, kUnset, {}, true},
      {"an empty DISPLAY names none", "", kUnset, kUnset, {}, true},
      {"X11", ":0", kUnset, kUnset, {}, false},
      {"Wayland", kUnset, "wayland-0", kUnset, {}, false},
      {"offscreen needs none", kUnset, kUnset, "offscreen", {}, false},
      {"xcb with options needs one", kUnset, kUnset, "xcb:nograb", {}, true},
      {"a list of display platforms", kUnset, kUnset, "wayland-egl;xcb", {}, true},
      {"a list with one that needs none", kUnset, kUnset, "wayland;offscreen", {}, false},
      {"the -platform argument", kUnset, kUnset, "xcb", {"-platform", "minimal"}, false},
      {"a -platform argument of xcb", kUnset, kUnset, "offscreen", {"-platform", "xcb"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Environment env({{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.wayland}, {"QT_QPA_PLATFORM", c.platform}});
    // Built like main's argv, with the program's name first. The pointers lead into c.args, which
    // outlives the call, and the casts only satisfy the char** type.
    std::vector<char*> argv{const_cast<char*>("setup")};
    for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    const std::string line = vrl::QtNoDisplayLine("setup", static_cast<int>(argv.size()), argv.data());
    // An empty line means that the program may go on.
    if (c.refused)
      EXPECT_EQ(line,
                "setup: no display found (DISPLAY and WAYLAND_DISPLAY are not set): start it in a desktop session, "
                "or over ssh with X forwarding (ssh -X).");
    else EXPECT_EQ(line, "");
  }
}

// Only a non-empty VRL_VIDEO or SDL_VIDEODRIVER takes the decision away from SDL. DISPLAY does not
// change the answer: with nothing chosen, it is true both with ":1" and without a display.
TEST(DisplayCheck, TheGameLeavesTheDriverToSdlUnlessOneIsChosen) {
  const struct {
    const char* what;
    std::optional<std::string> display, video, sdl_driver;
    bool left;
  } cases[] = {
      // A console's DRM device needs no display named.
      {"no display, nothing chosen", kUnset, kUnset, kUnset, true},
      // A display named may not answer: SDL finds out.
      {"a display, nothing chosen", ":1", kUnset, kUnset, true},
      {"an empty choice is none", kUnset, "", "", true},
      {"a back end chosen", kUnset, "null", kUnset, false},
      {"a window asked for", kUnset, "window", kUnset, false},
      {"an SDL driver chosen", kUnset, kUnset, "kmsdrm", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // WAYLAND_DISPLAY is unset in every row, so the desktop session running the tests cannot
    // affect the result.
    Environment env({{"DISPLAY", c.display},
                     {"WAYLAND_DISPLAY", kUnset},
                     {"VRL_VIDEO", c.video},
                     {"SDL_VIDEODRIVER", c.sdl_driver}});
    EXPECT_EQ(vrl::GameLeavesVideoToSdl(), c.left);
  }
}

// Where the Wayland client library finds no compositor to try, as in a
// server run as a system service.
TEST(DisplayCheck, WhereWaylandCanBeReached) {
  // A bare socket name needs a runtime directory to be looked up in, while a full path or a
  // handed-over socket stands alone. A runtime directory by itself is enough, as the Wayland
  // library then tries its default name. The test creates no socket, so true means there is
  // somewhere to try, not that a compositor answers.
  const struct {
    const char* what;
    std::optional<std::string> runtime_dir, wayland, socket;
    bool reachable;
  } cases[] = {
      {"nothing set", kUnset, kUnset, kUnset, false},
      {"a socket's name without a runtime directory", kUnset, "wayland-0", kUnset, false},
      {"an empty runtime directory is none", "", "wayland-0", kUnset, false},
      {"a runtime directory not a full path is refused", "run/user/1000", kUnset, kUnset, false},
      {"an empty handed-over socket is none", kUnset, kUnset, "", false},
      {"a runtime directory to look in", "/run/user/1000", kUnset, kUnset, true},
      {"a socket named by its full path", kUnset, "/run/user/1000/wayland-0", kUnset, true},
      {"a socket handed over", kUnset, kUnset, "3", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Environment env({{"XDG_RUNTIME_DIR", c.runtime_dir}, {"WAYLAND_DISPLAY", c.wayland}, {"WAYLAND_SOCKET", c.socket}});
    EXPECT_EQ(vrl::WaylandReachable(), c.reachable);
  }
}

TEST(DisplayCheck, QtProgramsOnADisplayThatCannotBeOpened) {
  const std::string head = "tessarc: the display named in DISPLAY or WAYLAND_DISPLAY cannot be opened";
  const std::string advice = ": start it in a desktop session, or over ssh with X forwarding (ssh -X).";
  const std::string long_reason(200, 'x');
  // shown is the part expected between head and advice, with its leading space and brackets, so an
  // empty reason leaves no empty brackets behind. The 200-character reason is cut to 160
  // characters plus "...". In the control character row, the tab and the escape byte each become
  // one space, while the printable "[2J" stays.
  const struct {
    const char* what;
    std::string reason, shown;
  } cases[] = {
      {"Qt's word", "could not connect to display :99", " (could not connect to display :99)"},
      {"no word from Qt", "", ""},
      {"only its first line", "first\nsecond", " (first)"},
      {"control characters become spaces", "a\tb\x1b[2Jc", " (a b [2Jc)"},
      {"a long word shortened", long_reason, " (" + long_reason.substr(0, 160) + "...)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vrl::QtDisplayFailedLine("tessarc", c.reason), head + c.shown + advice);
  }
}

TEST(DisplayCheck, QtProgramsWithoutTheirPlatformPlugIn) {
  // A name comes back only from a "Could not find" warning whose quoted name is closed. The "Could
  // not load" warning gives an empty result although it names xcb, because that plug-in was found.
  const struct {
    const char* warning;
    std::string plugin;
  } warnings[] = {
      {R"(Could not find the Qt platform plugin "wayland" in "")", "wayland"},
      {R"(Could not find the Qt platform plugin "wayland-egl" in "/usr/lib/qt6/plugins")", "wayland-egl"},
      {R"(Could not load the Qt platform plugin "xcb" in "" even though it was found.)", ""},
      {R"(Could not find the Qt platform plugin "wayland)", ""},
      {"could not connect to display :4242", ""},
  };
  for (const auto& w : warnings) EXPECT_EQ(vrl::QtMissingPlatformPlugIn(w.warning), w.plugin) << w.warning;

  const std::string advice = "choose another platform in QT_QPA_PLATFORM.";
  // The package follows from the plug-in's name: those starting with "wayland" share one, whatever
  // their case, yet the line shows the name as it was spelt. An unknown name such as "no-such" has
  // no package, so its line goes straight to the advice. An escape byte in the name is shown as a
  // space.
  const struct {
    std::string plugin, shown, package;
  } cases[] = {
      {"wayland", "wayland", "qt6-wayland"},
      {"wayland-xcomposite-glx", "wayland-xcomposite-glx", "qt6-wayland"},
      {"Wayland-EGL", "Wayland-EGL", "qt6-wayland"},
      {"xcb", "xcb", "libqt6gui6"},
      {"offscreen", "offscreen", "libqt6gui6"},
      {"minimal", "minimal", "libqt6gui6"},
      {"linuxfb", "linuxfb", "libqt6gui6"},
      {"eglfs", "eglfs", "libqt6opengl6"},
      {"vnc", "vnc", "qt6-qpa-plugins"},
      {"no-such", "no-such", ""},
      {"x\x1b[2Jy", "x [2Jy", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plugin);
    EXPECT_EQ(vrl::QtPlugInMissingLine("vrlchat", c.plugin),
              "vrlchat: the Qt platform plug-in \"" + c.shown + "\" is not installed: " +
                  (c.package.empty() ? "" : "install the Debian package " + c.package + ", or ") + advice);
  }
}

}  // namespace
