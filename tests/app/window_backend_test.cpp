// The window back end under a virtual X display (Xvfb): the window opens at
// each video mode's size and a captured frame is a valid JPEG or BMP of the
// game's own frame at that size; a mode change keeps a window's border state;
// the display shows the game's own frame through every change of the window;
// the pointer sent to a point of the picture lands where the window shows it.
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __lsan_disable();
extern "C" void __lsan_enable();
#endif

#include "common/file_paths.h"
#include "game/app/frame_timer.h"
#include "game/assets/bitmap_ex.h"
#include "game/frame/camera.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_capture.h"
#include "game/frame/main_window.h"
#include "game/platform/power_timer.h"
#include "game/platform/system_info.h"
#include "game/platform/window_surface_picture.h"
#include "game/platform/x11_shared_image.h"
#include "game/world/map/map_search.h"
#include "game/world/match/match_start.h"
#include "tests/app/app_fixture.h"
#include "tests/common/test_dir.h"
#include "tests/common/virtual_display.h"
#include "tests/frame/frame_fixture.h"
#include "tests/frame/hud_fixture.h"

// Last: the X headers' macros (None, Status ...) would break the headers
// above.
#include <SDL_syswm.h>

namespace {

using namespace vrl;

// Loads the GL driver once with a throw-away context and keeps every
// library then loaded for the life of the process. The driver is otherwise
// unloaded with each GL window, and the leak check at exit then walks
// thread-local blocks of libraries that are gone.
void KeepTheGlDriverLoaded() {
  SDL_Window* w = SDL_CreateWindow("", 0, 0, 8, 8, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (w == nullptr) return;
  if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
          if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
            dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
          return 0;
        },
        nullptr);
    SDL_GL_DeleteContext(c);
  }
  SDL_DestroyWindow(w);
}

class WindowBackend : public vrltest::FrameTest {
 protected:
  static void SetUpTestSuite() {
#if defined(__SANITIZE_ADDRESS__)
    // The X, GL and D-Bus client libraries keep allocations for the life of
    // the process; they are not ours to free.
    __lsan_disable();
#endif
    xvfb_ = vrltest::StartVirtualDisplay("1280x1024x24");
    if (xvfb_.pid <= 0) return;
    setenv("DISPLAY", xvfb_.name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      KeepTheGlDriverLoaded();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
  }
  static void TearDownTestSuite() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    vrltest::StopVirtualDisplay(xvfb_);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
  void SetUp() override {
    FrameTest::SetUp();
    if (xvfb_.pid <= 0) GTEST_SKIP() << "no Xvfb to open windows on";
    UseFixedClock(true);
    MapSearch().BaseDir = dir.Path();
  }
  void TearDown() override {
    vrltest::ForgetFakePlugin();
    UseFixedClock(false);
    FrameTest::TearDown();
  }
  static bool Open(int w, int h, bool hardware = false, WindowRaster raster = WindowRaster::Auto) {
    auto& g = Frame().PowerGraph;
    g.Width = w;
    g.Height = h;
    g.Windowed = true;
    // The game's own rasteriser on the window: no GL driver threads in a
    // test, unless one asks for them.
    g.Hardware = hardware;
    g.Raster = raster;
    return g.Initialize(VideoBackend::Window);
  }
  vrltest::TempDir dir;
  static inline vrltest::VirtualDisplay xvfb_;
};

// Takes the window's pending events, as the main loop does between frames.
void DrainWindowEvents() {
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
  }
}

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
  // The display applies a change in its own time (a loaded machine may
  // take a while): its events are taken until it shows, for two seconds
  // at most.
  auto settle = [](const std::function<bool()>& shown) {
    for (int i = 0; i < 200 && !shown(); ++i) {
      DrainWindowEvents();
      SDL_Delay(10);
    }
  };
  int cw = 0, ch = 0;
  for (const auto& c : cases) {
    c.word();
    settle([&] {
      SDL_GetWindowSize(w, &cw, &ch);
      return cw == c.w && ch == c.h;
    });
    EXPECT_EQ(cw, c.w);
    EXPECT_EQ(ch, c.h);
    EXPECT_EQ(Frame().PowerGraph.Width, 640);
  }
  int x = 0, y = 0;
  settle([&] {
    SDL_GetWindowPosition(w, &x, &y);
    return x == 100 && y == 100;
  });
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

// A scene of the kinds a busy frame is made of (opaque cells, turned
// sprites blended and added, coloured fills), shown, and the shown frame
// read back as RGB rows; empty when none could be read.
std::vector<uint8_t> ShowScene(TPowerGraph& g, int& w, int& h) {
  std::vector<uint32_t> px(32 * 32);
  for (size_t i = 0; i < px.size(); ++i) {
    const uint32_t x = i % 32, y = i / 32;
    px[i] = (std::min(255u, 8 * (x + y)) << 24) | (x * 8) << 16 | (y * 8) << 8 | 0x40;
  }
  PowerImage img;
  if (img.Initialize(g, 32, 32, 1, 0, 0) != 0 || img.Upload(g, 0, px.data()) != 0) return {};
  g.Antialias = false;
  g.Clear(0xFF302010u);
  for (int i = 0; i < 12; ++i) g.Draw(img, 32 * i, 40, 0, 0);
  for (int i = 0; i < 40; ++i)
    g.DrawRotatedColored(img, 20 + 15 * i, 100 + (i * 37) % 200, i * 19, 200 + 10 * (i % 9),
                         0x80FFFFFFu + static_cast<uint32_t>(i * 0x0103), 0, i % 2 == 0 ? 0x102 : 0x103);
  g.FillRect(300, 250, 100, 60, 0x8000FF00u, 2);
  g.ArmCapture();
  g.Present();
  std::vector<uint8_t> rgb;
  if (!g.ReadFrame(rgb, w, h)) rgb.clear();
  img.Finalize(g);
  return rgb;
}

// The share of pixels of two frames of one size where a channel differs by
// more than `levels`.
double ShareDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int levels) {
  if (a.size() != b.size() || a.empty()) return 1;
  size_t differing = 0;
  for (size_t i = 0; i < a.size(); i += 3)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > levels) {
        ++differing;
        break;
      }
  return static_cast<double>(differing) / static_cast<double>(a.size() / 3);
}

// Where the X server has the pointer, relative to the window's corner;
// false when it cannot be read.
bool PointerInWindow(SDL_Window* window, int& x, int& y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // The X library SDL loaded, called through that copy.
  void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (lib == nullptr) return false;
  using QueryPointer = int (*)(Display*, ::Window, ::Window*, ::Window*, int*, int*, int*, int*, unsigned*);
  auto query = reinterpret_cast<QueryPointer>(dlsym(lib, "XQueryPointer"));
  ::Window root = 0, child = 0;
  int root_x = 0, root_y = 0;
  unsigned buttons = 0;
  const bool read = query != nullptr && query(info.info.x11.display, info.info.x11.window, &root, &child, &root_x,
                                              &root_y, &x, &y, &buttons) != 0;
  dlclose(lib);
  return read;
}

// The pointer sent to a point of the picture lands where the window shows
// that point, whichever rasteriser draws it: on the point itself in a
// window of the picture's size, scaled and past the black bars in a window
// of another shape.
TEST_F(WindowBackend, ThePointerLandsWhereTheWindowShowsThePointOfThePicture) {
  const struct {
    const char* name;
    bool hardware;
    WindowRaster raster;
  } rasters[] = {{"own rasteriser", false, WindowRaster::Own}, {"accelerated", true, WindowRaster::Gpu}};
  // The window's size (within the screen from the window's corner) and
  // where the picture's (510, 400) shows in it.
  const struct {
    int w, h;
    double x, y;
  } windows[] = {{640, 480, 510, 400},
                 {900, 500, 116.67 + 510 * 500 / 480.0, 400 * 500 / 480.0},
                 {800, 720, 510 * 1.25, 60 + 400 * 1.25}};
  for (const auto& r : rasters) {
    ASSERT_TRUE(Open(640, 480, r.hardware, r.raster)) << Frame().PowerGraph.ErrorText();
    auto& g = Frame().PowerGraph;
    ASSERT_EQ(g.DrawsOwnPicture(), r.raster == WindowRaster::Own);
    // The pointer free, as in the menu (a game frame before holds it).
    HoldMouse(false);
    for (const auto& w : windows) {
      SCOPED_TRACE(std::string(r.name) + ", window " + std::to_string(w.w) + " x " + std::to_string(w.h));
      SDL_SetWindowSize(g.Window(), w.w, w.h);
      // The display applies the size in its own time.
      int cw = 0, ch = 0;
      for (int i = 0; i < 200 && (cw != w.w || ch != w.h); ++i) {
        DrainWindowEvents();
        SDL_Delay(10);
        SDL_GetWindowSize(g.Window(), &cw, &ch);
      }
      DrainWindowEvents();
      ASSERT_EQ(cw, w.w);
      ASSERT_EQ(ch, w.h);
      g.Clear(0xFF302010u);
      g.Present();
      WarpPointer(510, 400);
      int x = -1, y = -1;
      ASSERT_TRUE(PointerInWindow(g.Window(), x, y));
      EXPECT_NEAR(x, w.x, 1.5);
      EXPECT_NEAR(y, w.y, 1.5);
      // The game's pointer is at the picture's point.
      EXPECT_EQ(Frame().CursorX, 510);
      EXPECT_EQ(Frame().CursorY, 400);
    }
    g.Finalize();
  }
}

// Without a GPU (the virtual display's GL is a software rasteriser) a
// window is drawn by the game's own rasteriser, as it is when asked for
// outright or by the `software` switch: the shown frame is the one the
// accelerated renderer draws, up to rounding on a few pixels (the scene's
// turned sprites are scaled, blended and added, with and without
// filtering), and stays the same to the byte when the window is resized,
// minimised or its device made anew.
TEST_F(WindowBackend, WithoutAGpuTheGamesRasteriserDrawsTheWindow) {
  ASSERT_TRUE(Open(640, 480, true, WindowRaster::Gpu)) << Frame().PowerGraph.ErrorText();
  ASSERT_FALSE(Frame().PowerGraph.DrawsOwnPicture());
  int gw = 0, gh = 0;
  const std::vector<uint8_t> gpu = ShowScene(Frame().PowerGraph, gw, gh);
  Frame().PowerGraph.Finalize();
  ASSERT_EQ(gpu.size(), 640u * 480u * 3u);
  const struct {
    const char* name;
    bool hardware;
    WindowRaster raster;
  } cases[] = {{"no GPU found", true, WindowRaster::Auto},
               {"software switch", false, WindowRaster::Auto},
               {"asked for", true, WindowRaster::Own}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Open(640, 480, c.hardware, c.raster)) << Frame().PowerGraph.ErrorText();
    auto& g = Frame().PowerGraph;
    EXPECT_TRUE(g.DrawsOwnPicture());
    const std::function<void()> changes[] = {
        [] {},
        [&g] {
          SDL_SetWindowSize(g.Window(), 900, 500);
          DrainWindowEvents();
        },
        [&g] {
          SDL_MinimizeWindow(g.Window());
          DrainWindowEvents();
        },
        [&g] {
          SDL_RestoreWindow(g.Window());
          ASSERT_TRUE(g.ResetDevice()) << g.ErrorText();
        },
    };
    std::vector<uint8_t> first;
    int step = 0;
    for (const auto& change : changes) {
      change();
      int w = 0, h = 0;
      const std::vector<uint8_t> got = ShowScene(g, w, h);
      EXPECT_EQ(w, 640) << step;
      EXPECT_EQ(h, 480) << step;
      if (step == 0) {
        first = got;
        // The scene covers a good part of the frame, so the comparison
        // below means something.
        std::vector<uint8_t> cleared(got.size());
        for (size_t i = 0; i < cleared.size(); i += 3) {
          cleared[i] = 0x30;
          cleared[i + 1] = 0x20;
          cleared[i + 2] = 0x10;
        }
        EXPECT_GT(ShareDiffering(got, cleared, 3), 0.1);
        EXPECT_LT(ShareDiffering(got, gpu, 3), 0.005);
      } else {
        EXPECT_TRUE(got == first) << step;
      }
      ++step;
    }
    g.Finalize();
  }
}

// The window's own picture holds its quads as they come and draws them in
// that order, each with the texture, blend and filter it was drawn with,
// however these change from one quad to the next: the frame is the one
// drawn with every quad handed over on its own. Each of the three changes
// shows in the frame.
TEST_F(WindowBackend, TheOwnPictureDrawsEachQuadWithItsOwnTextureBlendAndFilter) {
  ASSERT_TRUE(Open(640, 480, false, WindowRaster::Own)) << Frame().PowerGraph.ErrorText();
  auto& g = Frame().PowerGraph;
  ASSERT_TRUE(g.DrawsOwnPicture());
  std::vector<uint32_t> warm(16 * 16), cold(16 * 16);
  for (uint32_t i = 0; i < warm.size(); ++i) {
    const uint32_t x = i % 16, y = i / 16;
    warm[i] = (std::min(255u, 16 * (x + y)) << 24) | (0xC0 + 4 * x) << 16 | (y * 8) << 8 | 0x20;
    cold[i] = (255u - 12 * y) << 24 | (x * 4) << 16 | (0x60 + 8 * y) << 8 | (0xF0 - 6 * x);
  }
  PowerImage a, b;
  ASSERT_EQ(a.Initialize(g, 16, 16, 1, 0, 0), 0);
  ASSERT_EQ(b.Initialize(g, 16, 16, 1, 0, 0), 0);
  ASSERT_EQ(a.Upload(g, 0, warm.data()), 0);
  ASSERT_EQ(b.Upload(g, 0, cold.data()), 0);
  struct Scene {
    bool alone = false, one_texture = false, one_blend = false, one_filter = false;
  };
  auto frame = [&](const Scene& s) {
    g.Clear(0xFF302010u);
    for (int i = 0; i < 90; ++i) {
      g.Antialias = !s.one_filter && (i / 2) % 2 == 1;
      const PowerImage& img = s.one_texture || i % 3 != 0 ? a : b;
      const uint32_t effect = s.one_blend || i % 4 != 0 ? 0x102u : 0x103u;
      g.DrawRotatedColored(img, 60 + (i * 53) % 520, 60 + (i * 29) % 360, i * 23, 500 + 40 * (i % 5),
                           0xE0FFFFFFu - static_cast<uint32_t>(i) * 0x00010203u, 0, effect);
      // Hands the quad over by itself.
      if (s.alone) g.SetClipRect(0, 0, 640, 480);
    }
    g.ArmCapture();
    g.Present();
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    EXPECT_TRUE(g.ReadFrame(rgb, w, h));
    return rgb;
  };
  const std::vector<uint8_t> held = frame(Scene{});
  ASSERT_EQ(held.size(), 640u * 480u * 3u);
  EXPECT_TRUE(held == frame(Scene{true}));
  EXPECT_GT(ShareDiffering(held, frame(Scene{false, true}), 3), 0.01);
  EXPECT_GT(ShareDiffering(held, frame(Scene{false, false, true}), 3), 0.01);
  EXPECT_GT(ShareDiffering(held, frame(Scene{false, false, false, true}), 3), 0.001);
  g.Antialias = false;
  a.Finalize(g);
  b.Finalize(g);
  g.Finalize();
}

// What the display shows of a window, read back from the X server as RGB
// rows of the window's size; empty when it cannot be read.
std::vector<uint8_t> ShownByTheDisplay(SDL_Window* window, int& w, int& h) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  SDL_GetWindowSize(window, &w, &h);
  // The X library SDL loaded, called through that copy.
  void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (lib == nullptr) return {};
  using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
  auto get_image = reinterpret_cast<GetImage>(dlsym(lib, "XGetImage"));
  XImage* image = get_image == nullptr
                      ? nullptr
                      : get_image(info.info.x11.display, info.info.x11.window, 0, 0, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
  std::vector<uint8_t> rgb;
  if (image != nullptr && image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
      image->green_mask == 0xFF00 && image->blue_mask == 0xFF) {
    rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t p;
        std::memcpy(&p, image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line + 4 * x, 4);
        uint8_t* out = rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        out[0] = static_cast<uint8_t>(p >> 16);
        out[1] = static_cast<uint8_t>(p >> 8);
        out[2] = static_cast<uint8_t>(p);
      }
  }
  if (image != nullptr) image->f.destroy_image(image);
  dlclose(lib);
  return rgb;
}

// The RGB of pixel (x, y) of rows w pixels wide.
uint32_t RgbAt(const std::vector<uint8_t>& rgb, int w, int x, int y) {
  const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
  return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// The accelerated renderer's frame, captured in a window of another shape
// than the picture's, larger or smaller: the window's pixels, the picture
// scaled between black bars, every one of them read into the frame kept.
TEST_F(WindowBackend, AFrameCapturedInAScaledWindowIsAsTheWindowShowsIt) {
  ASSERT_TRUE(Open(640, 480, true, WindowRaster::Gpu)) << Frame().PowerGraph.ErrorText();
  auto& g = Frame().PowerGraph;
  ASSERT_FALSE(g.DrawsOwnPicture());
  const struct { int w, h; } windows[] = {{640, 480}, {900, 500}, {800, 720}, {320, 200}};
  for (const auto& win : windows) {
    SCOPED_TRACE(std::to_string(win.w) + " x " + std::to_string(win.h));
    SDL_SetWindowSize(g.Window(), win.w, win.h);
    int cw = 0, ch = 0;
    for (int i = 0; i < 200 && (cw != win.w || ch != win.h); ++i) {
      DrainWindowEvents();
      SDL_Delay(10);
      SDL_GetWindowSize(g.Window(), &cw, &ch);
    }
    DrainWindowEvents();
    ASSERT_EQ(cw, win.w);
    ASSERT_EQ(ch, win.h);
    int w = 0, h = 0;
    const std::vector<uint8_t> rgb = ShowScene(g, w, h);
    ASSERT_EQ(w, win.w);
    ASSERT_EQ(h, win.h);
    ASSERT_EQ(rgb.size(), static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    // Where the picture lies in the window.
    const double scale = std::min(win.w / 640.0, win.h / 480.0);
    const int left = static_cast<int>((win.w - 640 * scale) / 2), top = static_cast<int>((win.h - 480 * scale) / 2);
    auto near = [](uint32_t a, uint32_t b) {
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return false;
      return true;
    };
    // The scene's clear colour at the picture's corner, black in the bars.
    EXPECT_TRUE(near(RgbAt(rgb, w, left + 3, top + 3), 0x102030u)) << std::hex << RgbAt(rgb, w, left + 3, top + 3);
    if (left > 3) {
      EXPECT_EQ(RgbAt(rgb, w, left / 2, h / 2), 0u);
    }
    if (top > 3) {
      EXPECT_EQ(RgbAt(rgb, w, w / 2, top / 2), 0u);
    }
  }
  g.Finalize();
}

// Whether every one of the first `words` 32-bit words at `pixels` is v.
bool HoldsOnly(const void* pixels, size_t words, uint32_t v) {
  const auto* p = static_cast<const uint32_t*>(pixels);
  return std::all_of(p, p + words, [v](uint32_t q) { return q == v; });
}

// Without a GPU the game's rasteriser draws a window's picture, with or
// without vertical sync: the display shows the game's frame, to the byte
// in a window of the picture's size and scaled between black bars in one
// of another shape, and what a frame keeps of the one before it is still
// there after the window was resized to another shape and back (also
// within one round of events), minimised and restored. Made anew, with
// its device or at another mode, the window shows its new frames.
TEST_F(WindowBackend, TheDisplayShowsTheGamesFrameThroughEveryChange) {
  for (const bool vsync : {false, true}) {
    SCOPED_TRACE(vsync ? "vertical sync" : "no vertical sync");
    Frame().PowerGraph.VSync = vsync;
    ASSERT_TRUE(Open(640, 480)) << Frame().PowerGraph.ErrorText();
    auto& g = Frame().PowerGraph;
    ASSERT_TRUE(g.DrawsOwnPicture());
    // The display shows the frame just captured; without vertical sync the
    // next one is drawn where the display shows it from.
    auto shows_the_frame = [&g, vsync](const std::vector<uint8_t>& frame, const char* when) {
      EXPECT_EQ(g.PictureInWindow(), !vsync) << when;
      // The display done with the picture shown.
      ASSERT_NE(g.Surface(), nullptr) << when;
      int w = 0, h = 0;
      const std::vector<uint8_t> shown = ShownByTheDisplay(g.Window(), w, h);
      ASSERT_EQ(w, g.Width) << when;
      ASSERT_EQ(h, g.Height) << when;
      ASSERT_EQ(shown.size(), frame.size()) << when;
      EXPECT_TRUE(shown == frame) << when;
    };
    int w = 0, h = 0;
    std::vector<uint8_t> frame = ShowScene(g, w, h);
    ASSERT_EQ(frame.size(), 640u * 480u * 3u);
    shows_the_frame(frame, "first frame");
    // Each step changes the window, then its events are taken.
    const struct {
      const char* name;
      std::function<void(SDL_Window*)> change;
      bool resized;  // the window then has another shape than the picture
    } steps[] = {
        {"next frame", [](SDL_Window*) {}, false},
        {"resized", [](SDL_Window* win) { SDL_SetWindowSize(win, 900, 500); }, true},
        {"next frame resized", [](SDL_Window*) {}, true},
        {"resized back", [](SDL_Window* win) { SDL_SetWindowSize(win, 640, 480); }, false},
        {"next frame resized back", [](SDL_Window*) {}, false},
        {"resized and back in one round of events",
         [](SDL_Window* win) {
           SDL_SetWindowSize(win, 700, 400);
           SDL_SetWindowSize(win, 640, 480);
         },
         false},
        {"minimised", [](SDL_Window* win) { SDL_MinimizeWindow(win); }, false},
        {"restored", [](SDL_Window* win) { SDL_RestoreWindow(win); }, false},
    };
    int step = 0;
    for (const auto& s : steps) {
      SCOPED_TRACE(s.name);
      s.change(g.Window());
      DrainWindowEvents();
      // A rectangle of its own over what the frame before left.
      const int rx = 40 + 60 * step, ry = 300 - 25 * step;
      const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(0x30 + 0x18 * step) << 8 | 0xC0u;
      g.FillRect(rx, ry, 50, 40, colour, 0);
      g.ArmCapture();
      g.Present();
      std::vector<uint8_t> got;
      ASSERT_TRUE(g.ReadFrame(got, w, h));
      std::vector<uint8_t> want = frame;
      for (int y = ry; y < ry + 40; ++y)
        for (int x = rx; x < rx + 50; ++x) {
          uint8_t* p = want.data() + (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3;
          p[0] = static_cast<uint8_t>(colour);
          p[1] = static_cast<uint8_t>(colour >> 8);
          p[2] = static_cast<uint8_t>(colour >> 16);
        }
      ASSERT_TRUE(got == want);
      frame = got;
      if (!s.resized) {
        shows_the_frame(frame, s.name);
      } else {
        // 640 x 480 fits 900 x 500 at 500 / 480, between bars 117 pixels
        // wide: the rectangle's middle shows in its colour, the bars black.
        ASSERT_NE(g.Surface(), nullptr);
        int sw = 0, sh = 0;
        const std::vector<uint8_t> shown = ShownByTheDisplay(g.Window(), sw, sh);
        ASSERT_EQ(sw, 900);
        ASSERT_EQ(sh, 500);
        ASSERT_EQ(shown.size(), 900u * 500u * 3u);
        const double scale = 500.0 / 480.0;
        const uint32_t rgb = (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
        EXPECT_EQ(RgbAt(shown, sw, 117 + static_cast<int>((rx + 25) * scale), static_cast<int>((ry + 20) * scale)),
                  rgb);
        for (const int x : {0, 100, 800, 899})
          for (const int y : {0, 250, 499}) EXPECT_EQ(RgbAt(shown, sw, x, y), 0u) << x << "," << y;
      }
      ++step;
    }
    ASSERT_TRUE(g.ResetDevice()) << g.ErrorText();
    for (int i = 0; i < 2; ++i) {
      frame = ShowScene(g, w, h);
      shows_the_frame(frame, "device made anew");
    }
    g.Finalize();
    for (const auto& mode : {std::pair{1024, 768}, std::pair{800, 600}}) {
      ASSERT_TRUE(Open(mode.first, mode.second)) << g.ErrorText();
      for (int i = 0; i < 2; ++i) {
        frame = ShowScene(g, w, h);
        ASSERT_EQ(frame.size(), static_cast<size_t>(mode.first) * static_cast<size_t>(mode.second) * 3);
        shows_the_frame(frame, "another mode");
      }
      g.Finalize();
    }
  }
  Frame().PowerGraph.VSync = false;
}

// The picture moves where the window is shown from (an image the display
// shares, or else the window's own surface) only when that shows its words
// as they are (its size and a format of the same colour bytes), is drawn
// and shown there, and comes back to its own memory with what was drawn
// when the window's size changes or when asked.
TEST_F(WindowBackend, APictureMovesIntoTheWindowsSurfaceOnlyWhereItShowsAsItIs) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("picture", 0, 0, 64, 48, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  auto fill = [](SDL_Surface* s, uint32_t v) {
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        static_cast<uint32_t*>(
            s->pixels)[static_cast<size_t>(y) * static_cast<size_t>(s->pitch / 4) + static_cast<size_t>(x)] = v;
  };
  auto holds = [](const void* pixels, const SDL_Surface* s, uint32_t v) {
    return HoldsOnly(pixels, static_cast<size_t>(s->h) * static_cast<size_t>(s->pitch / 4), v);
  };
  // Pictures the window's surface cannot show as they are stay put.
  const struct {
    int w, h;
    uint32_t format;
  } others[] = {{64, 47, SDL_PIXELFORMAT_ARGB8888},
                {63, 48, SDL_PIXELFORMAT_ARGB8888},
                {64, 48, SDL_PIXELFORMAT_ABGR8888},
                {64, 48, SDL_PIXELFORMAT_RGB565}};
  for (const auto& o : others) {
    SDL_Surface* other = SDL_CreateRGBSurfaceWithFormat(0, o.w, o.h, 32, o.format);
    ASSERT_NE(other, nullptr);
    void* own = other->pixels;
    WindowSurfacePicture stays;
    stays.MoveIn(window, other);
    EXPECT_FALSE(stays.InWindow()) << o.w << "x" << o.h << " " << SDL_GetPixelFormatName(o.format);
    EXPECT_EQ(other->pixels, own);
    EXPECT_FALSE(stays.Show(window, other));
    SDL_FreeSurface(other);
  }

  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(picture, nullptr);
  void* own = picture->pixels;
  fill(picture, 0x80123456u);
  WindowSurfacePicture moves;
  moves.MoveIn(window, picture);
  ASSERT_TRUE(moves.InWindow());
  EXPECT_NE(picture->pixels, own);
  EXPECT_TRUE(holds(picture->pixels, picture, 0x80123456u));
  // Drawn, shown and read by the display.
  for (const uint32_t colour : {0x80654321u, 0x80102030u, 0x80654321u}) {
    fill(picture, colour);
    EXPECT_TRUE(moves.Show(window, picture));
    EXPECT_TRUE(moves.InWindow());
    moves.Settle();
    int w = 0, h = 0;
    const std::vector<uint8_t> shown = ShownByTheDisplay(window, w, h);
    ASSERT_EQ(shown.size(), 64u * 48u * 3u);
    for (const int x : {0, 31, 63})
      for (const int y : {0, 20, 47}) EXPECT_EQ(RgbAt(shown, w, x, y), colour & 0xFFFFFFu) << x << "," << y;
  }
  // Asked out: the pixels drawn come along, or not.
  moves.MoveOut(picture, true);
  EXPECT_FALSE(moves.InWindow());
  EXPECT_EQ(picture->pixels, own);
  EXPECT_TRUE(holds(own, picture, 0x80654321u));
  moves.MoveIn(window, picture);
  ASSERT_TRUE(moves.InWindow());
  fill(picture, 0x80ABCDEFu);
  moves.MoveOut(picture, false);
  EXPECT_TRUE(holds(own, picture, 0x80654321u));
  // The window resized: the picture, drawn, is back in its own memory
  // rather than shown, and stays there while the window has another size.
  moves.MoveIn(window, picture);
  ASSERT_TRUE(moves.InWindow());
  fill(picture, 0x80FEDCBAu);
  SDL_SetWindowSize(window, 80, 48);
  DrainWindowEvents();
  EXPECT_FALSE(moves.Show(window, picture));
  EXPECT_FALSE(moves.InWindow());
  EXPECT_EQ(picture->pixels, own);
  EXPECT_TRUE(holds(own, picture, 0x80FEDCBAu));
  moves.MoveIn(window, picture);
  EXPECT_FALSE(moves.InWindow());
  SDL_FreeSurface(picture);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The image the display shares is made only for a window on an X display,
// with rows as long as the display's; it shows what it holds once the
// display has read it, and goes when made anew or released.
TEST_F(WindowBackend, ASharedImageIsMadeOnlyWithRowsTheDisplayShowsAsTheyAre) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("image", 0, 0, 32, 24, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  X11SharedImage image;
  EXPECT_FALSE(image.Make(nullptr, 32, 24, 128));
  EXPECT_FALSE(image.Make(window, 32, 24, 132));
  EXPECT_FALSE(image.Make(window, 0, 24, 0));
  EXPECT_FALSE(image.Made());
  EXPECT_EQ(image.Pixels(), nullptr);
  // Nothing made: nothing sent, nothing waited for.
  image.Send();
  image.Settle();
  auto shows = [&](int w, int h, uint32_t colour) {
    auto* px = static_cast<uint32_t*>(image.Writable(true));
    std::fill(px, px + w * h, colour);
    image.Send();
    image.Settle();
    int sw = 0, sh = 0;
    const std::vector<uint8_t> shown = ShownByTheDisplay(window, sw, sh);
    if (shown.size() != 32u * 24u * 3u) return false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (RgbAt(shown, sw, x, y) != (colour & 0xFFFFFFu)) return false;
    return true;
  };
  ASSERT_TRUE(image.Make(window, 32, 24, 128));
  ASSERT_NE(image.Pixels(), nullptr);
  EXPECT_TRUE(shows(32, 24, 0x00A0B0C0u));
  EXPECT_TRUE(shows(32, 24, 0x00102030u));
  // Made anew at another size: shown from the window's corner.
  ASSERT_TRUE(image.Make(window, 16, 8, 64));
  EXPECT_TRUE(shows(16, 8, 0x00405060u));
  image.Release();
  EXPECT_FALSE(image.Made());
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The picture is held in two images in turn: a frame after one shown that
// covers every pixel is drawn in the other, while the display reads the
// one shown; a frame drawn over the picture as shown is drawn on it, once
// read. What the display shows is the last frame sent.
TEST_F(WindowBackend, AWholeFrameIsDrawnInTheOtherImageWhileTheDisplayReadsTheOneShown) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("turns", 0, 0, 32, 24, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  X11SharedImage image;
  ASSERT_TRUE(image.Make(window, 32, 24, 128));
  constexpr size_t kWords = 32 * 24;
  auto holds = [](const void* pixels, uint32_t v) { return HoldsOnly(pixels, kWords, v); };
  auto fill = [](void* pixels, uint32_t v) {
    auto* p = static_cast<uint32_t*>(pixels);
    std::fill(p, p + kWords, v);
  };
  void* const first = image.Writable(true);
  ASSERT_NE(first, nullptr);
  fill(first, 0x00112233u);
  // Not shown since drawn: drawn on where it is.
  EXPECT_EQ(image.Writable(true), first);
  image.Send();
  // Drawn over as shown: the same image, its pixels kept.
  EXPECT_EQ(image.Writable(false), first);
  EXPECT_TRUE(holds(first, 0x00112233u));
  image.Send();
  // A whole frame goes to the other image; drawing it leaves the image
  // sent as it was.
  void* const second = image.Writable(true);
  ASSERT_NE(second, first);
  EXPECT_EQ(image.Pixels(), second);
  fill(second, 0x00445566u);
  EXPECT_TRUE(holds(first, 0x00112233u));
  image.Send();
  // And the next one to the first again.
  void* const third = image.Writable(true);
  EXPECT_EQ(third, first);
  fill(third, 0x00778899u);
  image.Send();
  image.Settle();
  int sw = 0, sh = 0;
  const std::vector<uint8_t> shown = ShownByTheDisplay(window, sw, sh);
  ASSERT_EQ(shown.size(), kWords * 3);
  for (const int x : {0, 16, 31})
    for (const int y : {0, 12, 23}) EXPECT_EQ(RgbAt(shown, sw, x, y), 0x778899u) << x << "," << y;
  // Drawn over as shown, once more: the frame shown stays.
  EXPECT_EQ(image.Writable(false), third);
  EXPECT_TRUE(holds(third, 0x00778899u));
  image.Release();
  EXPECT_FALSE(image.Made());
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Warmed, the images are written and read once before any frame: the
// window shows them as made (black, over what it showed before), and the
// first frame is drawn in the first image, nothing of them left to read.
TEST_F(WindowBackend, WarmedImagesShowBlackAndTakeTheFirstFrameAsMade) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("warm", 0, 0, 32, 24, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  constexpr size_t kWords = 32 * 24;
  auto shown_everywhere = [&](uint32_t rgb) {
    int sw = 0, sh = 0;
    const std::vector<uint8_t> shown = ShownByTheDisplay(window, sw, sh);
    if (shown.size() != kWords * 3) return false;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x)
        if (RgbAt(shown, sw, x, y) != rgb) return false;
    return true;
  };
  X11SharedImage image;
  // Nothing made: nothing shown.
  image.Warm();
  ASSERT_TRUE(image.Make(window, 32, 24, 128));
  auto* before = static_cast<uint32_t*>(image.Writable(true));
  std::fill(before, before + kWords, 0x00A0B0C0u);
  image.Send();
  image.Settle();
  ASSERT_TRUE(shown_everywhere(0xA0B0C0u));
  ASSERT_TRUE(image.Make(window, 32, 24, 128));
  void* const made = image.Pixels();
  image.Warm();
  EXPECT_TRUE(shown_everywhere(0));
  // The first frame goes to the image drawn last, as without warming.
  void* const first = image.Writable(true);
  EXPECT_EQ(first, made);
  EXPECT_TRUE(HoldsOnly(first, kWords, 0));
  std::fill(static_cast<uint32_t*>(first), static_cast<uint32_t*>(first) + kWords, 0x00102030u);
  image.Send();
  void* const second = image.Writable(true);
  EXPECT_NE(second, first);
  EXPECT_TRUE(HoldsOnly(second, kWords, 0));
  image.Settle();
  EXPECT_TRUE(shown_everywhere(0x102030u));
  image.Release();
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A display that cannot show the picture's words as they are (16 bits
// deep) takes no shared image, asked once or again; with SDL's own window
// surface as deep, the picture stays in its own memory, where the window's
// presenter shows it.
TEST_F(WindowBackend, ADisplayOfAnotherDepthTakesNoSharedImage) {
  vrltest::VirtualDisplay shallow = vrltest::StartVirtualDisplay("640x480x16");
  ASSERT_GT(shallow.pid, 0);
  const std::string deep = getenv("DISPLAY");
  // SDL's video, where tests before left it open, is opened anew on the
  // other display, and as often again on the first one after.
  int opened = 0;
  for (; SDL_WasInit(SDL_INIT_VIDEO) != 0 && opened < 64; ++opened) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  setenv("DISPLAY", shallow.name.c_str(), 1);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("shallow", 0, 0, 64, 48, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  X11SharedImage image;
  EXPECT_FALSE(image.Make(window, 64, 48, 256));
  EXPECT_FALSE(image.Make(window, 64, 48, 256));
  EXPECT_FALSE(image.Made());
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(picture, nullptr);
  void* own = picture->pixels;
  WindowSurfacePicture stays;
  for (int i = 0; i < 2; ++i) {
    stays.MoveIn(window, picture);
    EXPECT_FALSE(stays.InWindow());
    EXPECT_EQ(picture->pixels, own);
    EXPECT_FALSE(stays.Show(window, picture));
  }
  stays.MoveOut(picture, false);
  SDL_FreeSurface(picture);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  setenv("DISPLAY", deep.c_str(), 1);
  for (int i = 0; i < opened; ++i) ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  vrltest::StopVirtualDisplay(shallow);
}

// The images of the effect tests, made in memory.
class Images : public vrltest::HudTest {
 public:
  using HudTest::MakeImage;
};

// Wall, bullet and burn marks stamped in the window's persistent layer give
// the picture the accelerated renderer gets by drawing them one by one: as they are
// added, as they fade, as the view moves by odd steps and after the
// device is made anew (the layer is stamped again from the running marks),
// each within a few levels on all but a few pixels, however many marks run. (The marks lie off half
// pixels: one centred exactly on half a pixel rounds by the view offset's
// parity, and may land a pixel aside in the layer.)
TEST_F(WindowBackend, WallMarksInThePersistentLayerLookAsDrawnOneByOne) {
  ASSERT_TRUE(Open(640, 480)) << Frame().PowerGraph.ErrorText();
  auto& g = Frame().PowerGraph;
  ASSERT_TRUE(g.LayersDecals());
  Frame().FrameTime = 10000;
  Images::MakeImage(IMG_RAILHIT, 32, 32, 1, {0xC0FFFFFFu});
  Images::MakeImage(IMG_BULLET_MRK, 8, 8, 1, {0xFFFFFFFFu});
  Vars().r_markstime = 30;
  Vars().r_railwidth = 16;  // scale 128: 16 x 16 marks
  std::mt19937 random(7);
  auto add_marks = [&random](int n, unsigned width = 1400) {
    for (int i = 0; i < n; ++i) {
      const double x = static_cast<double>(random() % width), y = static_cast<double>(random() % 1000);
      if (i % 3 == 0) PartEngine().AddSprite(IMG_BULLET_MRK, 30000, x, y, 87, 0, 0);
      else PartEngine().AddWallMark(random() & 0xFFFFFFu, x + 0.3 * (i % 3), y - 0.3 * (i % 3));
    }
  };
  // The frame the window shows after enough frames for every band to have
  // been stamped, and the one the soft surface draws; and the quads each
  // drew one by one.
  uint64_t layered_quads = 0, direct_quads = 0;
  auto frames = [&](std::vector<uint8_t>& layered, std::vector<uint8_t>& direct) {
    int w = 0, h = 0;
    for (int i = 0; i < 24; ++i) {
      g.Clear(0xFF607080u);
      g.ResetCounts();
      PartEngine().Draw(0);
      layered_quads = g.Counts().textured;
      g.ArmCapture();
      g.Present();
    }
    ASSERT_TRUE(g.ReadFrame(layered, w, h));
    g.Finalize();
    g.Hardware = true;
    g.Raster = WindowRaster::Gpu;
    ASSERT_TRUE(g.Initialize(VideoBackend::Window)) << g.ErrorText();
    ASSERT_FALSE(g.LayersDecals());
    g.Clear(0xFF607080u);
    g.ResetCounts();
    PartEngine().Draw(0);
    direct_quads = g.Counts().textured;
    g.ArmCapture();
    g.Present();
    ASSERT_TRUE(g.ReadFrame(direct, w, h));
    g.Finalize();
    g.Hardware = false;
    g.Raster = WindowRaster::Auto;
    ASSERT_TRUE(g.Initialize(VideoBackend::Window)) << g.ErrorText();
  };
  const std::function<void()> steps[] = {
      [&] { add_marks(4000); },
      // More than sixteen thousand marks, every one of them kept (spread
      // wide, so as many as before lie in the view).
      [&] {
        add_marks(14000, 14000);
        ASSERT_EQ(PartEngine().Count(), 18000);
      },
      [&] {
        Frame().FrameTime += 12000;
        PartEngine().Update();
        add_marks(500);
      },
      [&] {
        Camera().ViewOffsetX = -37;
        Camera().ViewOffsetY = -53;
      },
      [&] {
        Camera().ViewOffsetX = -301;
        Camera().ViewOffsetY = -211;
        ASSERT_TRUE(g.ResetDevice()) << g.ErrorText();
      },
      // All but the last marks end, and the next ones take the positions
      // round the end of the marks' room and on from its start: the bands
      // are stamped from both stretches.
      [&] {
        Frame().FrameTime += 20000;
        PartEngine().Update();
        ASSERT_EQ(PartEngine().Count(), 500);
        add_marks(6000);
      },
  };
  int step = 0;
  for (const auto& change : steps) {
    change();
    std::vector<uint8_t> layered, direct;
    frames(layered, direct);
    ASSERT_EQ(layered.size(), 640u * 480u * 3u);
    // The marks cover most of the view...
    std::vector<uint8_t> background(direct.size());
    for (size_t i = 0; i < background.size(); i += 3) {
      background[i] = 0x80;
      background[i + 1] = 0x70;
      background[i + 2] = 0x60;
    }
    EXPECT_GT(ShareDiffering(direct, background, 3), 0.3) << step;
    // ...and the layer shows them as they are drawn one by one, though it
    // draws only a few of them by itself.
    EXPECT_LT(ShareDiffering(layered, direct, 3), 0.01) << step;
    EXPECT_GT(direct_quads, 1000u) << step;
    EXPECT_LT(layered_quads * 4, direct_quads) << step;
    ++step;
  }
  g.Finalize();
}

// Stamps queue for their decal layer and are drawn, over the band threads,
// when they are finished, when the layer is laid over the picture or when
// a stamp goes to another layer: each layer ends as if its stamps had
// been drawn one at a time, in order.
TEST_F(WindowBackend, QueuedStampsLandInTheirOwnLayersInOrder) {
  ASSERT_TRUE(Open(640, 480)) << Frame().PowerGraph.ErrorText();
  auto& g = Frame().PowerGraph;
  ASSERT_TRUE(g.LayersDecals());
  Images::MakeImage(IMG_RAILHIT, 32, 32, 1, {0xC0FFFFFFu});
  const PowerImage& img = Img(IMG_RAILHIT);
  constexpr int kW = 300, kH = 40;
  struct Stamp {
    bool second;  // into the second layer
    double x, y;
    int angle, scale;
    uint32_t colour;
  };
  std::mt19937 random(5);
  std::vector<Stamp> stamps;
  for (int i = 0; i < 400; ++i)
    stamps.push_back(Stamp{random() % 3 == 0, static_cast<double>(random() % (kW + 40)) - 20,
                           static_cast<double>(random() % (kH + 40)) - 20, static_cast<int>(random() % 256),
                           static_cast<int>(64 + random() % 256), static_cast<uint32_t>(random()) | 0x40000000u});
  struct Layers {
    std::vector<uint32_t> first = std::vector<uint32_t>(kW * kH), second = std::vector<uint32_t>(kW * kH);
    PowerLayer Of(bool second_layer) { return PowerLayer{second_layer ? second.data() : first.data(), kW, kW, kH}; }
  };
  auto stamp = [&](Layers& layers, const Stamp& s) {
    return g.StampRotatedColored(layers.Of(s.second), img, s.x, s.y, s.angle, s.scale, s.colour, 0, 0x102);
  };
  Layers queued, one_by_one, laid;
  for (const Stamp& s : stamps) ASSERT_TRUE(stamp(queued, s));
  g.FinishStamps();
  for (const Stamp& s : stamps) {
    ASSERT_TRUE(stamp(one_by_one, s));
    g.FinishStamps();
  }
  // The first layer's stamps alone, started by laying the layer and done
  // once what is held is drawn.
  for (const Stamp& s : stamps)
    if (!s.second) {
      ASSERT_TRUE(stamp(laid, s));
    }
  g.DrawLayer(laid.Of(false), 0, 0);
  g.DrawHeld();
  EXPECT_TRUE(queued.first == one_by_one.first);
  EXPECT_TRUE(queued.second == one_by_one.second);
  EXPECT_TRUE(laid.first == one_by_one.first);
  // The stamps cover most of each layer, differently.
  for (const auto* layer : {&one_by_one.first, &one_by_one.second})
    EXPECT_GT(std::count_if(layer->begin(), layer->end(), [](uint32_t p) { return p != 0; }), kW * kH / 2);
  EXPECT_FALSE(one_by_one.first == one_by_one.second);
  g.Finalize();
}

// A stamp near a layer's edges, or beyond them, puts into the layer what
// it puts into the same rows and columns of a wider layer around it,
// however little of it reaches in: those found wholly outside are taken
// and leave the layer as it is.
TEST_F(WindowBackend, StampsAtTheLayersEdgesLandAsInAWiderLayer) {
  ASSERT_TRUE(Open(640, 480)) << Frame().PowerGraph.ErrorText();
  auto& g = Frame().PowerGraph;
  ASSERT_TRUE(g.LayersDecals());
  Images::MakeImage(IMG_RAILHIT, 16, 1, 1, {0xC0FFFFFFu});
  const PowerImage& img = Img(IMG_RAILHIT);
  constexpr int kW = 64, kH = 32, kAround = 64;
  constexpr int kWideW = kW + 2 * kAround, kWideH = kH + 2 * kAround;
  std::vector<uint32_t> layer(kW * kH), wide(kWideW * kWideH);
  const PowerLayer narrow_layer{layer.data(), kW, kW, kH}, wide_layer{wide.data(), kWideW, kWideW, kWideH};
  int stamped = 0, reached = 0;
  auto stamp = [&](double x, double y, int angle, int scale) {
    ASSERT_TRUE(g.StampRotatedColored(narrow_layer, img, x, y, angle, scale, 0xFF80FFFFu, 0, 0x102));
    ASSERT_TRUE(g.StampRotatedColored(wide_layer, img, x + kAround, y + kAround, angle, scale, 0xFF80FFFFu, 0, 0x102));
    ++stamped;
  };
  // Centres across each edge of the layer, from well outside to just
  // within, in quarter pixels, at angles and scales that turn the thin
  // pattern's corners every way.
  for (int angle : {64, 0, 21, 74, 96}) {
    for (int scale : {256, 512}) {
      for (double d = -24; d <= 2; d += 0.25) {
        std::fill(layer.begin(), layer.end(), 0u);
        std::fill(wide.begin(), wide.end(), 0u);
        stamp(d, kH / 2.0, angle, scale);
        stamp(kW - d, kH / 2.0 + 3, angle, scale);
        stamp(kW / 2.0, d, angle, scale);
        stamp(kW / 2.0 + 5, kH - d, angle, scale);
        stamp(d, d, angle, scale);
        g.FinishStamps();
        reached += std::any_of(layer.begin(), layer.end(), [](uint32_t p) { return p != 0; });
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x)
            ASSERT_EQ(layer[static_cast<size_t>(y * kW + x)],
                      wide[static_cast<size_t>((y + kAround) * kWideW + x + kAround)])
                << "at " << x << "," << y << " angle " << angle << " scale " << scale << " d " << d;
      }
    }
  }
  // Rounds whose stamps all lay outside and rounds with some reaching in.
  EXPECT_EQ(stamped, 5 * 2 * 105 * 5);
  EXPECT_GT(reached, 5 * 2 * 10);
  EXPECT_LT(reached, 5 * 2 * 95);
  g.Finalize();
}

}  // namespace
