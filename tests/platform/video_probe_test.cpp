#include "game/platform/video_probe.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/scoped_environment.h"
#include "tests/common/virtual_display.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __lsan_disable();
extern "C" void __lsan_enable();
#endif

namespace {

using vrltest::Environment;
using vrltest::kUnset;

TEST(VideoProbe, DriversThatDrawNowhereShowNoWindows) {
  for (const char* driver : {"offscreen", "dummy", "evdev", ""}) EXPECT_FALSE(vrl::VideoDriverShowsWindows(driver));
  for (const char* driver : {"x11", "wayland", "KMSDRM"}) EXPECT_TRUE(vrl::VideoDriverShowsWindows(driver));
}

// SDL's own choice on a display that answers, on one that does not, and
// with none named: the probe leaves the video subsystem open for the window
// on the first, and closed on the others.
TEST(VideoProbe, SdlsOwnChoiceOfDriver) {
  vrltest::VirtualDisplay xvfb = vrltest::StartVirtualDisplay("320x240x24");
  if (xvfb.name.empty()) GTEST_SKIP() << "no Xvfb to show a display that answers";
  {
    Environment env({{"DISPLAY", xvfb.name}, {"WAYLAND_DISPLAY", kUnset}, {"SDL_VIDEODRIVER", kUnset}});
#if defined(__SANITIZE_ADDRESS__)
    // The D-Bus client library SDL opens beside a display keeps a buffer for
    // the life of the process; it is not ours to free.
    __lsan_disable();
#endif
    EXPECT_TRUE(vrl::SdlOpensAWindowDriver());
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
  vrltest::StopVirtualDisplay(xvfb);
  // Without a display that answers SDL would still open a console's DRM
  // device, where there is one.
  if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "a DRM device may show a window here";
  const std::optional<std::string> displays[] = {vrltest::UnusedDisplayName(), kUnset};
  for (const auto& display : displays) {
    SCOPED_TRACE(display.value_or("no DISPLAY"));
    Environment env({{"DISPLAY", display}, {"WAYLAND_DISPLAY", kUnset}, {"SDL_VIDEODRIVER", kUnset}});
    EXPECT_FALSE(vrl::SdlOpensAWindowDriver());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  }
}

// Where Wayland cannot be reached (a service's environment) the probe
// leaves it out of SDL's drivers, which SDL tries in its own order still,
// and the window opens on X; where it can, the choice stays SDL's alone.
TEST(VideoProbe, WaylandIsLeftOutWhereItCannotBeReached) {
  vrltest::VirtualDisplay xvfb = vrltest::StartVirtualDisplay("320x240x24");
  if (xvfb.name.empty()) GTEST_SKIP() << "no Xvfb to show a display that answers";
  std::vector<std::string> without_wayland;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) without_wayland.push_back(SDL_GetVideoDriver(i));
  ASSERT_EQ(std::erase(without_wayland, "wayland"), 1u);
  const struct {
    const char* what;
    std::optional<std::string> runtime_dir;
    bool left_out;
  } cases[] = {{"no runtime directory", kUnset, true}, {"a runtime directory", "/tmp", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Environment env({{"DISPLAY", xvfb.name},
                     {"WAYLAND_DISPLAY", kUnset},
                     {"WAYLAND_SOCKET", kUnset},
                     {"XDG_RUNTIME_DIR", c.runtime_dir},
                     {"SDL_VIDEODRIVER", kUnset}});
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    EXPECT_TRUE(vrl::SdlOpensAWindowDriver());
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!c.left_out) {
      EXPECT_EQ(hint, nullptr);
      continue;
    }
    ASSERT_NE(hint, nullptr);
    std::vector<std::string> tried;
    for (std::string_view list = hint;;) {
      tried.emplace_back(list.substr(0, list.find(',')));
      if (list.find(',') == std::string_view::npos) break;
      list.remove_prefix(list.find(',') + 1);
    }
    EXPECT_EQ(tried, without_wayland);
  }
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  vrltest::StopVirtualDisplay(xvfb);
}

}  // namespace
