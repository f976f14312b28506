// Small platform services: the login name (in place of the registered
// owner's name), the error box, lines typed on standard input, and the
// display gamma ramp.
#pragma once
#include <cstdint>
#include <string>

#include "common/text_words.h"

struct SDL_Window;

namespace vrl {

// The login name of the user running the program; empty when unknown.
std::string LoginName();

// An error box over the window back end; does nothing without a display.
void ShowErrorBox(const std::string& title, const std::string& text, bool with_display);

// Lines typed on standard input, read without blocking: Poll returns true
// and the next whole line (without its end of line) when one is there. End
// of input is ignored: polling simply finds nothing more. A line longer
// than kMaxLine keeps its first kMaxLine bytes; the rest is dropped.
class StdinLines {
 public:
  static constexpr size_t kMaxLine = kMaxConsoleLine;
  explicit StdinLines(int fd = 0) : fd_(fd) {}
  bool Poll(std::string& line);
  // The descriptor to wait on for more input; -1 once the input ended.
  int InputFd() const { return eof_ ? -1 : fd_; }

 private:
  int fd_;
  bool eof_ = false;
  bool skipping_ = false;  // inside the dropped rest of an over-long line
  std::string buf_;
};

// Sleeps up to `seconds`, waking early when `fd` (unless -1) has input to
// read, or with `window_events` when the window has an event waiting (SDL
// waits on the display in whole milliseconds, rounded up). A signal ends
// the sleep too.
void WaitForInput(double seconds, int fd, bool window_events);

// The desktop's size in pixels (starts SDL's video subsystem); false
// without a display.
bool DesktopSize(int& w, int& h);
// Shows or hides the system mouse cursor over the window.
void SetMouseCursorShown(bool shown);
// Holds the mouse inside the window (relative motion) or lets it go.
void HoldMouse(bool hold);

// The display gamma ramp: three tables of 256 16-bit entries (red, green,
// blue), set on the window's display.
struct GammaRamp {
  uint16_t red[256] = {}, green[256] = {}, blue[256] = {};
};
bool ReadGammaRamp(SDL_Window* window, GammaRamp& ramp);
bool WriteGammaRamp(SDL_Window* window, const GammaRamp& ramp);

}  // namespace vrl
