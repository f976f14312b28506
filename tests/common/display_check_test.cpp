#include "common/display_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets the variables a row names (nothing: unset) and puts the test's own
// environment back afterwards.
class Environment {
 public:
  explicit Environment(const std::map<std::string, std::optional<std::string>>& vars) {
    for (const auto& [name, value] : vars) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

constexpr std::nullopt_t kUnset = std::nullopt;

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
    std::vector<char*> argv{const_cast<char*>("setup")};
    for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    const std::string line = vrl::QtNoDisplayLine("setup", static_cast<int>(argv.size()), argv.data());
    if (c.refused)
      EXPECT_EQ(line,
                "setup: no display found (DISPLAY and WAYLAND_DISPLAY are not set): start it in a desktop session, "
                "or over ssh with X forwarding (ssh -X).");
    else EXPECT_EQ(line, "");
  }
}

TEST(DisplayCheck, TheGameWithoutADisplay) {
  const struct {
    const char* what;
    std::optional<std::string> display, video, sdl_driver;
    bool lacks;
  } cases[] = {
      {"no display, nothing chosen", kUnset, kUnset, kUnset, true},
      {"a display", ":1", kUnset, kUnset, false},
      {"a back end chosen", kUnset, "null", kUnset, false},
      {"a window asked for", kUnset, "window", kUnset, false},
      {"an SDL driver chosen", kUnset, kUnset, "kmsdrm", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Environment env({{"DISPLAY", c.display},
                     {"WAYLAND_DISPLAY", kUnset},
                     {"VRL_VIDEO", c.video},
                     {"SDL_VIDEODRIVER", c.sdl_driver}});
    EXPECT_EQ(vrl::GameLacksDisplay(), c.lacks);
  }
}

}  // namespace
