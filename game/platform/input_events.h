// Input as the game receives it: one event per key press or release, typed
// character, mouse motion, button and wheel step, in the game's key codes.
// Events come from the SDL event queue (PollSdlEvents) or from an input
// script played at the ticks it names (VRL_INPUT_SCRIPT); both reach the
// main window's handlers the same way.
//
// Script format, one event a line (blank lines and lines starting with '#'
// are skipped):
//   TICK key down NAME      TICK key up NAME     (ScriptKeyCode's names)
//   TICK text STRING        (typed characters: the rest of the line)
//   TICK move DX DY         (mouse motion)
//   TICK button down N      TICK button up N     (mouse buttons 1..8)
//   TICK wheel 1            TICK wheel -1
//   TICK frame MS           (with the fixed clock: the pass that runs tick
//                            TICK comes MS milliseconds, 1..1000, after the
//                            previous one; a test tool for long frames)
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrl {

enum class InputKind : uint8_t {
  KeyDown,
  KeyUp,
  Char,
  Move,
  ButtonDown,
  ButtonUp,
  Wheel,
  Quit,        // the window was closed
  Activate,    // the program became the active one
  Deactivate,  // another program became the active one
  DeviceLost,  // the renderer lost its device
  LongFrame,   // a script's long frame: code = its milliseconds
};

struct InputEvent {
  int64_t tick = 0;  // script events: the tick they are played at
  InputKind kind = InputKind::KeyDown;
  int code = 0;  // key code (KeyDown/KeyUp, generic modifier codes), button 1..8, wheel +1/-1, or character
  int dx = 0, dy = 0;
  // Motion from a window whose pointer is free: where the pointer now is,
  // in window pixels. Script motion is relative only.
  bool absolute = false;
  int x = 0, y = 0;
};

constexpr size_t kInputScriptMaxEvents = 1000000;
constexpr int64_t kInputScriptMaxTick = 2147483647;

// Parses a whole script. False (and `error` names the line) for a line that
// is not one of the forms above; `out` then holds nothing.
bool ParseInputScript(std::string_view text, std::vector<InputEvent>& out, std::string& error);

// Plays a parsed script: Due(tick) hands out, in order, the events whose
// tick has come.
class InputScript {
 public:
  void Load(std::vector<InputEvent> events) {
    events_ = std::move(events);
    next_ = 0;
  }
  bool Empty() const { return events_.empty(); }
  // Next event due at `tick` or earlier; false when none is due.
  bool Due(int64_t tick, InputEvent& ev) {
    if (next_ >= events_.size() || events_[next_].tick > tick) return false;
    ev = events_[next_++];
    return true;
  }

 private:
  std::vector<InputEvent> events_;
  size_t next_ = 0;
};

// Translates the pending SDL events (window back end) into input events;
// returns the number stored (at most max). Key events carry sided modifier
// codes; TDXInput and the window handlers derive the generic ones.
int PollSdlEvents(InputEvent* out, int max);
// Starts or stops SDL text input (typed characters).
void EnableTextInput(bool on);

}  // namespace vrl
