// Who sees a key first. The window's three keyboard events (a key pressed,
// the character it types, the key released) each walk one ordered list of
// handlers: the window's own hot keys, the console, the chat line, the
// menu's edit field and address box, a key pressed in the menu let go in a
// game, the team choice, the in-game menu, the front-end menu, and last the
// key's bind. Each handler finds the key in the
// state the handlers before it left, and passes it on, uses it and passes it
// on, or takes it: no handler after the one that took a key sees it.
//
// Once per menu frame the input held in the frame's poll walks the same
// list: the open console takes it, all but what its table lets through to
// the menu's state (console_passes.h), and the front-end menu records what
// is left for its pages, which read that record and never the devices.
// The players' controls take no part: they read the keys held down once
// per game frame, after the tick's events.
#pragma once
#include <cstdint>
#include <span>

namespace vrl {

enum class KeyStage : uint8_t {
  kDown,   // a key pressed
  kChar,   // the character typed (Backspace 8, Tab 9, Enter 13, Esc 27 too)
  kUp,     // a key released
  kFrame,  // the input held in a menu frame's poll (no code)
};

struct KeyEvent {
  KeyStage stage = KeyStage::kDown;
  int code = 0;  // the key (common/key_codes.h) or the character
  // Held while the key went down or up (Shift is read on a key pressed only).
  bool shift = false, ctrl = false, alt = false;
};

enum class KeyVerdict : uint8_t {
  kPass,  // not this handler's key: the next one sees it
  kUsed,  // acted on, and the next one sees it too
  kTake,  // no handler after this one sees it
};

struct KeyHandler {
  const char* name;
  KeyVerdict (*handle)(const KeyEvent& key);
};

// The list, first to last.
std::span<const KeyHandler> KeyHandlers();

// What became of one key: a bit per handler (by its place in the list) for
// those that saw it and those that used or took it, and the place of the
// one that took it (-1 when none did).
struct KeyRoute {
  uint32_t seen = 0, used = 0;
  int taken_by = -1;
};
KeyRoute RouteKey(const KeyEvent& key);

// The main window's keyboard events (Tmainform.FormKeyDown, FormKeyPress,
// FormKeyUp), each one walk of the list.
void FormKeyDown(int key, bool shift, bool ctrl, bool alt);
void FormKeyPress(int ch);
void FormKeyUp(int key, bool ctrl, bool alt);
// The window lost the keyboard: no key is down any more (their releases
// may never come).
void ForgetKeysDown();

// One menu frame's held input, one walk of the list: what the menu pages
// read in this frame.
void RouteMenuFrameInput();

}  // namespace vrl
