/*
 * Wraps libc and SDL calls so that failure comes back as false, an empty name or no action.
 * StdinLines keeps unread bytes between calls, and its InputFd suits WaitForInput: once input has
 * ended it gives -1, so a closed descriptor, which counts as ready, does not cut each sleep short.
 * The cursor and mouse calls do nothing until SDL's video subsystem is up, which DesktopSize
 * starts and leaves running.
 */
#include "game/platform/system_info.h"

#include <SDL.h>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace vrl {

std::string LoginName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  if (const char* u = std::getenv("USER"); u != nullptr) return u;
  return {};
}

void ShowErrorBox(const std::string& title, const std::string& text, bool with_display) {
  if (!with_display) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

// Lines already buffered are handed out before the descriptor is read again, so one read holding
// "a\nb\n" serves two calls.
bool StdinLines::Poll(std::string& line) {
  for (;;) {
    const size_t nl = buf_.find('\n');
    if (nl != std::string::npos) {
      const bool cut = skipping_;
      skipping_ = false;
      if (cut) {  // the end of an over-long line: dropped
        buf_.erase(0, nl + 1);
        continue;
      }
      // However the reads split the input, a line longer than kMaxLine is
      // cut the same way: its first kMaxLine bytes.
      const bool long_line = nl > kMaxLine;
      line.assign(buf_, 0, long_line ? kMaxLine : nl);
      buf_.erase(0, nl + 1);
      // A cut line keeps a final '\r', since there it is content and not part of the line's end.
      if (!long_line && !line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    // Strictly greater: exactly kMaxLine bytes may still be a whole line whose '\n' comes with the
    // next read.
    if (buf_.size() > kMaxLine) {
      // An over-long line: its first kMaxLine bytes count, the rest is
      // dropped up to its end of line.
      const bool cut = skipping_;
      skipping_ = true;
      if (!cut) {
        line.assign(buf_, 0, kMaxLine);
        buf_.clear();
        return true;
      }
      buf_.clear();
    }
    if (eof_) return false;
    pollfd p{fd_, POLLIN, 0};
    // POLLHUP also leads to the read, which fetches what is left and then finds the end.
    if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP)) == 0) {
      if (p.revents & (POLLERR | POLLNVAL)) eof_ = true;
      return false;
    }
    char tmp[1024];
    const ssize_t n = ::read(fd_, tmp, sizeof tmp);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (n <= 0) {
      eof_ = true;  // end of input: a last line without its end of line still counts
      if (!buf_.empty() && !skipping_) {
        line.swap(buf_);
        buf_.clear();
        return true;
      }
      return false;
    }
    buf_.append(tmp, static_cast<size_t>(n));
  }
}

void WaitForInput(double seconds, int fd, bool window_events) {
  // Written this way round, the test turns away NaN too.
  if (!(seconds > 0)) return;
  seconds = std::min(seconds, 1.0);
  if (window_events) {
    // Rounding up turns 0.0004 s into 1 ms; 0 would not wait at all. The null event leaves what
    // arrived in the queue.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000)));
    return;
  }
  const double whole = std::floor(seconds);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(whole);
  // 0.25 s gives 0 s and 250000000 ns; ppoll refuses a full second here.
  ts.tv_nsec = static_cast<long>((seconds - whole) * 1e9);
  pollfd p{fd, POLLIN, 0};
  ::ppoll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, &ts, nullptr);
}

bool DesktopSize(int& w, int& h) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  w = mode.w;
  h = mode.h;
  return true;
}

void SetMouseCursorShown(bool shown) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void HoldMouse(bool hold) {
  // -1 matches neither state, so the first call reaches SDL; a failed change is not noted and is
  // tried again.
  static int held = -1;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || held == (hold ? 1 : 0)) return;
  if (SDL_SetRelativeMouseMode(hold ? SDL_TRUE : SDL_FALSE) == 0) held = hold ? 1 : 0;
}

bool ReadGammaRamp(SDL_Window* window, GammaRamp& ramp) {
  if (window == nullptr) return false;
  return SDL_GetWindowGammaRamp(window, ramp.red, ramp.green, ramp.blue) == 0;
}

bool WriteGammaRamp(SDL_Window* window, const GammaRamp& ramp) {
  if (window == nullptr) return false;
  return SDL_SetWindowGammaRamp(window, ramp.red, ramp.green, ramp.blue) == 0;
}

}  // namespace vrl
