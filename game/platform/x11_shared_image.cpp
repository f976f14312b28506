#include "game/platform/x11_shared_image.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/extensions/XShm.h>
#endif

#include "game/platform/display_loss.h"

namespace vrl {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The calls this needs, from the libraries SDL loaded.
struct XCalls {
  Display* (*open_display)(const char*) = nullptr;
  int (*close_display)(Display*) = nullptr;
  char* (*display_string)(Display*) = nullptr;
  void (*set_exit_handler)(Display*, XIOErrorExitHandler, void*) = nullptr;
  Bool (*check_event)(Display*, int, XEvent*) = nullptr;
  Status (*get_attributes)(Display*, Window, XWindowAttributes*) = nullptr;
  GC (*create_gc)(Display*, Drawable, unsigned long, XGCValues*) = nullptr;
  int (*free_gc)(Display*, GC) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  int (*flush)(Display*) = nullptr;
  XErrorHandler (*set_error_handler)(XErrorHandler) = nullptr;
  Bool (*query_shm)(Display*) = nullptr;
  int (*event_base)(Display*) = nullptr;
  XImage* (*create_image)(Display*, Visual*, unsigned int, int, char*, XShmSegmentInfo*, unsigned int,
                          unsigned int) = nullptr;
  Bool (*attach)(Display*, XShmSegmentInfo*) = nullptr;
  Bool (*detach)(Display*, XShmSegmentInfo*) = nullptr;
  Bool (*put_image)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int, Bool) = nullptr;
};

template <typename F>
bool Find(void* lib, const char* name, F& call) {
  call = reinterpret_cast<F>(dlsym(lib, name));
  return call != nullptr;
}

// The calls, found once; null where SDL has not loaded both libraries.
// The handles are kept, so the libraries stay while an image may use them.
const XCalls* Calls() {
  static const XCalls* const calls = []() -> const XCalls* {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    void* xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    static XCalls c;
    if (x11 == nullptr || xext == nullptr || !Find(x11, "XOpenDisplay", c.open_display) ||
        !Find(x11, "XCloseDisplay", c.close_display) || !Find(x11, "XDisplayString", c.display_string) ||
        !Find(x11, "XSetIOErrorExitHandler", c.set_exit_handler) || !Find(x11, "XCheckTypedEvent", c.check_event) ||
        !Find(x11, "XGetWindowAttributes", c.get_attributes) || !Find(x11, "XCreateGC", c.create_gc) ||
        !Find(x11, "XFreeGC", c.free_gc) || !Find(x11, "XSync", c.sync) || !Find(x11, "XFlush", c.flush) ||
        !Find(x11, "XSetErrorHandler", c.set_error_handler) || !Find(xext, "XShmQueryExtension", c.query_shm) ||
        !Find(xext, "XShmGetEventBase", c.event_base) || !Find(xext, "XShmCreateImage", c.create_image) ||
        !Find(xext, "XShmAttach", c.attach) || !Find(xext, "XShmDetach", c.detach) ||
        !Find(xext, "XShmPutImage", c.put_image)) {
      if (x11 != nullptr) dlclose(x11);
      if (xext != nullptr) dlclose(xext);
      return nullptr;
    }
    return &c;
  }();
  return calls;
}

// Whether the server refused the attachment: a display on another machine
// cannot map the game's memory.
bool g_attach_failed = false;
int OnAttachError(Display*, XErrorEvent*) {
  g_attach_failed = true;
  return 0;
}

// A fatal error on the image's own connection (the display went away):
// the failed call returns, and the connection is not used again.
void OnConnectionLost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

}  // namespace

// The images live on a connection of their own to SDL's display: the
// server's word that it has read an image (a completion event, naming the
// image's segment) comes to that connection alone, where SDL's event loop
// does not take it. The server reads the images in the order they were
// sent.
struct X11SharedImage::State {
  // One of the images: the X library's record, its shared segment, and
  // whether the server has it to read.
  struct SharedPicture {
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool attached = false;
    bool sent = false;  // sent, its completion not yet taken
  };
  const XCalls* x = nullptr;
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  SharedPicture images[2];
  int count = 0;       // images made: two, or one where the second could not be
  int current = 0;     // the one drawn and sent
  int completion = 0;  // the completion event's type
  bool lost = false;   // the connection broke

  bool Live() const { return !lost && !DisplayLost(); }
  // The completions that came: the images they name are read.
  void TakeCompletions() {
    XEvent event;
    while (x->check_event(display, completion, &event)) {
      // The event, of the extension's own kind, as it lies in the union.
      static_assert(sizeof(XShmCompletionEvent) <= sizeof(XEvent));
      XShmCompletionEvent done;
      std::memcpy(&done, &event, sizeof done);
      for (SharedPicture& p : images)
        if (p.sent && p.shm.shmseg == done.shmseg) p.sent = false;
    }
  }
  // Makes the next image, of w x h pixels and `pitch` bytes a row, shared
  // with the server; false where it cannot be (what was made of it is
  // left for Drop).
  bool Add(Visual* visual, int w, int h, int pitch) {
    SharedPicture& p = images[count];
    p.image = x->create_image(display, visual, 24, ZPixmap, nullptr, &p.shm, static_cast<unsigned>(w),
                              static_cast<unsigned>(h));
    if (p.image == nullptr || p.image->bits_per_pixel != 32 || p.image->byte_order != LSBFirst ||
        p.image->bytes_per_line != pitch)
      return false;
    p.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(pitch) * static_cast<size_t>(h), IPC_CREAT | 0600);
    if (p.shm.shmid < 0) return false;
    void* const at = shmat(p.shm.shmid, nullptr, 0);
    // Marked for removal now: the segment goes once both sides let it go,
    // even if the program ends without releasing it.
    shmctl(p.shm.shmid, IPC_RMID, nullptr);
    if (at == reinterpret_cast<void*>(-1)) return false;
    p.shm.shmaddr = static_cast<char*>(at);
    p.image->data = p.shm.shmaddr;
    p.shm.readOnly = True;
    g_attach_failed = false;
    const XErrorHandler before = x->set_error_handler(OnAttachError);
    const bool attached = x->attach(display, &p.shm) != 0;
    x->sync(display, False);
    x->set_error_handler(before);
    p.attached = attached && !g_attach_failed;
    if (!p.attached || !Live()) return false;
    ++count;
    return true;
  }
  // Gives an image and its segment back.
  void Drop(SharedPicture& p) {
    if (p.attached && Live()) {
      x->detach(display, &p.shm);
      x->sync(display, False);
    }
    if (p.shm.shmaddr != nullptr) shmdt(p.shm.shmaddr);
    if (p.image != nullptr) {
      // The image's own record; its pixels were the segment's.
      p.image->data = nullptr;
      p.image->f.destroy_image(p.image);
    }
    p = SharedPicture{};
  }
  // Waits until the server has read image i, when sent.
  void WaitRead(int i) {
    if (!images[i].sent) return;
    if (Live()) TakeCompletions();
    if (!images[i].sent) return;
    // The server's answer to a sync comes after it has done with every
    // image sent, their completions then queued (or, where it refused an
    // image, an error): no wait outlasts the server's reading.
    if (Live()) x->sync(display, False);
    if (Live()) TakeCompletions();
    for (SharedPicture& p : images) p.sent = false;
  }
};

X11SharedImage::X11SharedImage() = default;
X11SharedImage::~X11SharedImage() { Release(); }

bool X11SharedImage::Made() const { return state_ != nullptr; }

bool X11SharedImage::MadeFor(SDL_Window* window, int w, int h, int pitch) const {
  return state_ != nullptr && state_->Live() && window != nullptr && SDL_GetWindowID(window) == made_window_ &&
         w == made_w_ && h == made_h_ && pitch == made_pitch_;
}

void* X11SharedImage::Pixels() const {
  return state_ != nullptr ? state_->images[state_->current].image->data : nullptr;
}

bool X11SharedImage::Make(SDL_Window* window, int w, int h, int pitch) {
  Release();
  // Rows of 32-bit words, as the display's images of that size have.
  if (window == nullptr || w < 1 || h < 1 || pitch != 4 * w || DisplayLost()) return false;
  // A window whose display refused an image is not asked again: asking
  // opens a connection to the display.
  const uint32_t id = SDL_GetWindowID(window);
  if (id == refused_window_) return false;
  if (Open(window, w, h, pitch)) {
    made_window_ = id;
    made_w_ = w;
    made_h_ = h;
    made_pitch_ = pitch;
    return true;
  }
  Release();
  refused_window_ = id;
  return false;
}

bool X11SharedImage::Open(SDL_Window* window, int w, int h, int pitch) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  const XCalls* x = Calls();
  if (x == nullptr || info.info.x11.display == nullptr) return false;
  Display* display = x->open_display(x->display_string(info.info.x11.display));
  if (display == nullptr) return false;
  state_ = std::make_unique<State>();
  // Whatever is made from here on is given back by Release.
  State& s = *state_;
  s.x = x;
  s.display = display;
  s.window = info.info.x11.window;
  x->set_exit_handler(display, OnConnectionLost, &s.lost);
  XWindowAttributes attributes{};
  if (!x->query_shm(display) || x->get_attributes(display, s.window, &attributes) == 0 || !s.Live()) return false;
  s.completion = x->event_base(display) + ShmCompletion;
  // 0xxxRRGGBB words in the machine's order, as the picture holds them.
  const Visual* visual = attributes.visual;
  if (attributes.depth != 24 || visual == nullptr || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
      visual->blue_mask != 0xFF)
    return false;
  if (!s.Add(attributes.visual, w, h, pitch)) return false;
  s.gc = x->create_gc(display, s.window, 0, nullptr);
  if (s.gc == nullptr || !s.Live()) return false;
  // A second image where the server takes one: a frame is drawn in one
  // while the server reads the other.
  if (!s.Add(attributes.visual, w, h, pitch)) s.Drop(s.images[1]);
  return s.Live();
}

void X11SharedImage::Send() {
  if (state_ == nullptr || !state_->Live()) return;
  State& s = *state_;
  // The server reads an image once at a time: one shown again is sent
  // after the reading before.
  s.WaitRead(s.current);
  XImage* image = s.images[s.current].image;
  const auto w = static_cast<unsigned>(image->width), h = static_cast<unsigned>(image->height);
  s.x->put_image(s.display, s.window, s.gc, image, 0, 0, 0, 0, w, h, True);
  s.x->flush(s.display);
  s.images[s.current].sent = true;
}

void* X11SharedImage::Writable(bool whole) {
  if (state_ == nullptr) return nullptr;
  State& s = *state_;
  if (s.images[s.current].sent) {
    // A frame that covers every pixel is drawn in the other image while
    // the server reads this one: the image sent before it is read by now
    // as a rule, the server reading them in turn. A frame drawn over the
    // picture as shown waits for its reading, as one image does.
    if (whole && s.count == 2) s.current = 1 - s.current;
    s.WaitRead(s.current);
  }
  return Pixels();
}

void X11SharedImage::Warm() {
  if (state_ == nullptr || !state_->Live()) return;
  State& s = *state_;
  for (int i = 0; i < s.count; ++i) {
    XImage* image = s.images[i].image;
    const auto w = static_cast<unsigned>(image->width), h = static_cast<unsigned>(image->height);
    std::memset(image->data, 0, static_cast<size_t>(image->bytes_per_line) * h);
    s.x->put_image(s.display, s.window, s.gc, image, 0, 0, 0, 0, w, h, True);
    s.images[i].sent = true;
  }
  s.x->flush(s.display);
  Settle();
}

void X11SharedImage::Settle() {
  if (state_ == nullptr) return;
  for (int i = 0; i < 2; ++i) state_->WaitRead(i);
}

void X11SharedImage::Release() {
  if (state_ == nullptr) return;
  Settle();
  State& s = *state_;
  if (s.gc != nullptr && s.Live()) s.x->free_gc(s.display, s.gc);
  for (auto& p : s.images) s.Drop(p);
  // A lost display's connection is left as it is: closing it would write
  // to it.
  if (s.Live()) s.x->close_display(s.display);
  state_.reset();
  made_window_ = 0;
}

#else

struct X11SharedImage::State {};
X11SharedImage::X11SharedImage() = default;
X11SharedImage::~X11SharedImage() = default;
bool X11SharedImage::Make(SDL_Window*, int, int, int) { return false; }
bool X11SharedImage::Open(SDL_Window*, int, int, int) { return false; }
bool X11SharedImage::Made() const { return false; }
bool X11SharedImage::MadeFor(SDL_Window*, int, int, int) const { return false; }
void* X11SharedImage::Pixels() const { return nullptr; }
void X11SharedImage::Send() {}
void* X11SharedImage::Writable(bool) { return nullptr; }
void X11SharedImage::Warm() {}
void X11SharedImage::Settle() {}
void X11SharedImage::Release() {}

#endif

}  // namespace vrl
