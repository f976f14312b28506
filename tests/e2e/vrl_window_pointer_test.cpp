// The game in a real window on a virtual X display (Xvfb), drawn by its own
// rasteriser as on a machine without a GPU: a left-button click on the
// multiplayer page's next button leaves the system pointer, as the X
// server has it, at (510, 400) of the window.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bmp_pixels.h"
#include "input_script.h"
#include "menu_player.h"
#include "run_program.h"
#include "tests/common/virtual_display.h"
#include "tests/tools/net_probe_process.h"
#include "tests/tools/net_probe_udp.h"

// Last: the X headers' macros (None, Status ...) would break the headers
// above.
#include <X11/Xlib.h>

namespace {

// Where the X server has the pointer: the top-level window under it (0
// when none) and the place in that window.
struct XPointer {
  bool read = false;
  ::Window window = 0;
  int x = 0, y = 0;
};

XPointer PointerOn(const std::string& display) {
  XPointer p;
  void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return p;
  auto open = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(lib, "XOpenDisplay"));
  auto close = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(lib, "XCloseDisplay"));
  auto root_of = reinterpret_cast<decltype(&XDefaultRootWindow)>(dlsym(lib, "XDefaultRootWindow"));
  auto query = reinterpret_cast<decltype(&XQueryPointer)>(dlsym(lib, "XQueryPointer"));
  Display* d =
      open != nullptr && close != nullptr && root_of != nullptr && query != nullptr ? open(display.c_str()) : nullptr;
  if (d != nullptr) {
    ::Window root = 0, child = 0, unused = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned buttons = 0;
    p.read = query(d, root_of(d), &root, &child, &root_x, &root_y, &x, &y, &buttons) != 0;
    // The place within the window under the pointer.
    if (p.read && child != 0) {
      p.window = child;
      p.read = query(d, child, &root, &unused, &root_x, &root_y, &p.x, &p.y, &buttons) != 0;
    }
    close(d);
  }
  dlclose(lib);
  return p;
}

TEST(VrlWindowPointer, ALeftClickOnNextLeavesThePointerAtItsPlaceInTheOwnRasterisersWindow) {
  if (!std::filesystem::exists(vrltest::kXvfbPath)) GTEST_SKIP() << "no Xvfb";
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  vrltest::VirtualDisplay xvfb = vrltest::StartVirtualDisplay("1024x768x24");
  ASSERT_GT(xvfb.pid, 0);
  vrltest::InputScript s = vrltest::ToConnectionRow(1);  // "Create game (TCP\IP or LAN)"
  s.Click(80, 570, 440);                                 // next
  s.Capture(120);
  std::ofstream(dir / "input.txt") << s.Text();
  netkit::ChildProcess vrl;
  std::map<std::string, std::string> env = vrltest::OwnAddress();
  // The X client libraries keep allocations for the life of the process;
  // they are not ours to free.
  env.insert({{"DISPLAY", xvfb.name},
              {"SDL_VIDEODRIVER", "x11"},
              {"SDL_AUDIODRIVER", "dummy"},
              {"VRL_VIDEO", "window"},
              {"VRL_FIXED_CLOCK", "1"},
              {"VRL_RASTER", "own"},
              {"VRL_HOME", home},
              {"VRL_INPUT_SCRIPT", dir / "input.txt"},
              {"VRL_SHOT_TICKS", s.Captures()},
              {"ASAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_TRUE(vrl.Start({vrltest::BinaryDir() + "/game/vrl", "+nosound"}, env, dir / "out.txt", dir.Path()));
  // Past the click once the frame of tick 120 is saved.
  vrltest::Frame24 shot;
  const int64_t end = netkit::NowMs() + 60000;
  while (netkit::NowMs() < end && !(vrltest::LoadBmp24(home + "/shot120.bmp", shot) && shot.w == 640)) usleep(50000);
  ASSERT_EQ(shot.w, 640) << vrl.Output();
  const XPointer p = PointerOn(xvfb.name);
  vrl.Stop();
  vrltest::StopVirtualDisplay(xvfb);
  ASSERT_TRUE(p.read);
  ASSERT_NE(p.window, 0u) << "the pointer is outside the game's window";
  EXPECT_EQ(p.x, 510);
  EXPECT_EQ(p.y, 400);
}

}  // namespace
