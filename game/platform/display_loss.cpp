#include "game/platform/display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

namespace vrl {
namespace {

std::atomic<bool> g_lost{false};
void* g_watched = nullptr;

// Xlib's default for a fatal I/O error prints it and ends the process; this
// one only lets Xlib go on to the exit handler below.
int OnIoError(Display*) { return 0; }

// Xlib's default for a failed request also ends the process. While the X
// server shuts down, drawing requests fail (their window is gone) just
// before the connection breaks: they are ignored, and the loss that follows
// ends the game through its shutdown.
int OnRequestError(Display*, XErrorEvent*) { return 0; }

// Called after a fatal I/O error on the display in place of ending the
// process; when it returns, the failed call returns and every later call on
// that display does nothing. Calls that wait for an answer from the display
// would wait forever, so the program must make none after this.
void OnIoErrorExit(Display*, void*) { g_lost.store(true); }

}  // namespace

void WatchDisplayLoss(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (window == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  if (display == nullptr || display == g_watched) return;
  // SDL loads the X library itself; the handler is set through the copy
  // already loaded. Older libraries without the call keep their default.
  void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (lib == nullptr) return;
  using SetExitHandler = void (*)(Display*, void (*)(Display*, void*), void*);
  using SetHandler = int (*(*)(int (*)(Display*)))(Display*);
  auto set_exit = reinterpret_cast<SetExitHandler>(dlsym(lib, "XSetIOErrorExitHandler"));
  auto set_handler = reinterpret_cast<SetHandler>(dlsym(lib, "XSetIOErrorHandler"));
  using SetErrorHandler = int (*(*)(int (*)(Display*, XErrorEvent*)))(Display*, XErrorEvent*);
  auto set_error = reinterpret_cast<SetErrorHandler>(dlsym(lib, "XSetErrorHandler"));
  if (set_exit != nullptr && set_handler != nullptr && set_error != nullptr) {
    set_exit(display, OnIoErrorExit, nullptr);
    set_handler(OnIoError);
    set_error(OnRequestError);
    g_watched = display;
  }
  dlclose(lib);
#else
  (void)window;
#endif
}

bool DisplayLost() { return g_lost.load(); }

}  // namespace vrl
