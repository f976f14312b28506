// The window back end under a virtual X display (Xvfb): the window opens at
// each video mode's size and a captured frame is a valid JPEG or BMP of the
// game's own frame at that size; a mode change keeps a window's border state.
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __lsan_disable();
extern "C" void __lsan_enable();
#endif

#include "common/file_paths.h"
#include "game/app/frame_timer.h"
#include "game/assets/bitmap_ex.h"
#include "game/frame/frame_capture.h"
#include "game/frame/main_window.h"
#include "game/platform/power_timer.h"
#include "game/world/map_search.h"
#include "game/world/match_start.h"
#include "tests/app/app_fixture.h"
#include "tests/common/test_dir.h"
#include "tests/frame/frame_fixture.h"

namespace {

using namespace vrl;

constexpr const char* kXvfb = "/usr/bin/Xvfb";

class WindowBackend : public vrltest::FrameTest {
 protected:
  static void SetUpTestSuite() {
#if defined(__SANITIZE_ADDRESS__)
    // The X, GL and D-Bus client libraries keep allocations for the life of
    // the process; they are not ours to free.
    __lsan_disable();
#endif
    if (!std::filesystem::exists(kXvfb)) return;
    display_ = ":" + std::to_string(200 + getpid() % 500);
    const std::string sock = "/tmp/.X11-unix/X" + display_.substr(1);
    // The server ends with this test process, however that ends.
    const pid_t parent = getpid();
    xvfb_pid_ = fork();
    if (xvfb_pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(1);
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      execl(kXvfb, kXvfb, display_.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (xvfb_pid_ < 0) {
      xvfb_pid_ = 0;
      return;
    }
    for (int i = 0; i < 100 && !std::filesystem::exists(sock); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  }
  static void TearDownTestSuite() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (xvfb_pid_ > 0) {
      kill(xvfb_pid_, SIGTERM);
      waitpid(xvfb_pid_, nullptr, 0);
      xvfb_pid_ = 0;
    }
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
  void SetUp() override {
    FrameTest::SetUp();
    if (xvfb_pid_ <= 0) GTEST_SKIP() << "no Xvfb to open windows on";
    UseFixedClock(true);
    MapSearch().BaseDir = dir.Path();
  }
  void TearDown() override {
    vrltest::ForgetFakePlugin();
    UseFixedClock(false);
    FrameTest::TearDown();
  }
  static bool Open(int w, int h) {
    auto& g = Frame().PowerGraph;
    g.Width = w;
    g.Height = h;
    g.Windowed = true;
    // SDL's own renderer on the window: no GL driver threads in a test.
    g.Hardware = false;
    return g.Initialize(VideoBackend::Window);
  }
  vrltest::TempDir dir;
  static inline std::string display_;
  static inline pid_t xvfb_pid_ = 0;
};

TEST_F(WindowBackend, OpensAtEachModeAndCapturesTheGameFrame) {
  const struct { int w, h, mode; } modes[] = {{640, 480, 0}, {800, 600, 1}, {1024, 768, 0}};
  int number = 0;
  for (const auto& m : modes) {
    ASSERT_TRUE(Open(m.w, m.h)) << Frame().PowerGraph.ErrorText();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(Frame().PowerGraph.Window(), &ww, &wh);
    EXPECT_EQ(ww, m.w);
    EXPECT_EQ(wh, m.h);

    Frame().InMenu = 0;
    Vars().cl_avidemo = 1;
    Vars().cl_avimode = static_cast<uint8_t>(m.mode);
    Vars().fill_bgr = 0x306090;  // red 0x90, green 0x60, blue 0x30
    // Drawn by the plug-in, over the world and the HUD.
    vrltest::FakePlugin([] { Frame().PowerGraph.FillRect(100, 50, 40, 30, 0xFFFFFFFFu, 0); });
    MatchFlow().GameFrames = 1;  // the tick advances the clock to an even frame, which is captured
    DXTimerTimer();

    const std::string name = dir / (CaptureNumber(static_cast<uint32_t>(number++)) + (m.mode == 1 ? ".bmp" : ".jpg"));
    ASSERT_TRUE(FileExists(name)) << name;
    TBitmapEx pic;
    pic.LoadFromFile(name);
    ASSERT_EQ(pic.Width, m.w);
    ASSERT_EQ(pic.Height, m.h);
    const int tol = m.mode == 1 ? 0 : 8;
    const uint32_t bg = pic.At(5, 5), white = pic.At(120, 65);
    EXPECT_NEAR(static_cast<int>((bg >> 16) & 0xFF), 0x90, tol);
    EXPECT_NEAR(static_cast<int>((bg >> 8) & 0xFF), 0x60, tol);
    EXPECT_NEAR(static_cast<int>(bg & 0xFF), 0x30, tol);
    EXPECT_NEAR(static_cast<int>(white & 0xFF), 0xFF, tol);
    Frame().PowerGraph.Finalize();
  }
}

// A mode change makes the window anew. A bordered window comes back with its
// border at the mode's size; a zoomed (borderless) window is zoomed once more
// and, having then the desktop's size rather than the mode's, is set to the
// mode's size without a border and made anew once more.
TEST_F(WindowBackend, ModeChangeKeepsTheWindowsBorderState) {
  Frame().DesktopWidth = 1280;
  Frame().DesktopHeight = 1024;
  for (const bool zoomed : {false, true}) {
    ASSERT_TRUE(Open(640, 480)) << Frame().PowerGraph.ErrorText();
    auto& g = Frame().PowerGraph;
    g.Borderless = false;
    if (zoomed) {
      ZoomWindow();
      int zw = 0, zh = 0;
      SDL_GetWindowSize(g.Window(), &zw, &zh);
      ASSERT_EQ(zw, 1280);
      ASSERT_TRUE(g.Borderless);
    }
    const auto inits = g.Counts().initializes;
    SetResolution(800, 600);
    ASSERT_NE(g.Window(), nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(g.Window(), &w, &h);
    EXPECT_EQ(w, 800) << zoomed;
    EXPECT_EQ(h, 600) << zoomed;
    EXPECT_EQ((SDL_GetWindowFlags(g.Window()) & SDL_WINDOW_BORDERLESS) != 0, zoomed);
    EXPECT_EQ(g.Counts().initializes, inits + (zoomed ? 2 : 1));
    g.Finalize();
  }
}

// "rr" and "test90" size the window (and "test90" places it); "r" then
// names the window's size beside the device's, which stays.
TEST_F(WindowBackend, WindowWordsSizeAndPlaceTheWindow) {
  ASSERT_TRUE(Open(640, 480)) << Frame().PowerGraph.ErrorText();
  SDL_Window* w = Frame().PowerGraph.Window();
  ASSERT_NE(w, nullptr);
  const struct {
    void (*word)();
    int w, h;
  } cases[] = {{BigWindowCommand, 1200, 1200}, {SmallWindowCommand, 320, 200}};
  for (const auto& c : cases) {
    c.word();
    int cw = 0, ch = 0;
    SDL_GetWindowSize(w, &cw, &ch);
    EXPECT_EQ(cw, c.w);
    EXPECT_EQ(ch, c.h);
    EXPECT_EQ(Frame().PowerGraph.Width, 640);
  }
  int x = 0, y = 0;
  SDL_GetWindowPosition(w, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
  Frame().PowerGraph.Finalize();
}

// A window's textures are lost with its device: each one's kept copy brings
// back every texel, runs of one value and texels all different alike.
TEST_F(WindowBackend, DeviceResetBringsEveryTexelBack) {
  ASSERT_TRUE(Open(640, 480)) << Frame().PowerGraph.ErrorText();
  auto& g = Frame().PowerGraph;
  std::mt19937 random(5);
  std::vector<uint32_t> px(32 * 16);
  for (size_t i = 0; i < px.size(); ++i)
    px[i] = i % 32 < 8 ? 0xFF000000u : i % 32 < 12 ? 0xFF00FF00u : 0xFF000000u | (random() & 0xFFFFFFu);
  PowerImage img;
  ASSERT_EQ(img.Initialize(g, 32, 16, 1, 0, 0), 0);
  ASSERT_EQ(img.Upload(g, 0, px.data()), 0);
  ASSERT_TRUE(g.ResetDevice()) << g.ErrorText();
  g.Antialias = false;
  g.Clear(0xFF000000u);
  g.Draw(img, 0, 0, 0, 0);
  g.ArmCapture();
  g.Present();
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(g.ReadFrame(rgb, w, h));
  ASSERT_EQ(w, 640);
  int wrong = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
      const uint32_t want = px[static_cast<size_t>(y * 32 + x)];
      wrong += p[0] != ((want >> 16) & 0xFF) || p[1] != ((want >> 8) & 0xFF) || p[2] != (want & 0xFF);
    }
  EXPECT_EQ(wrong, 0);
  img.Finalize(g);
}

}  // namespace
