// Input played into the editor as if from the devices, for tests and
// recorded sessions: one event a line, at the frame tick it names, in the
// form the game's input scripts use:
//   TICK key down NAME | TICK key up NAME   (the game's key names)
//   TICK move DX DY                         (pointer motion in pixels)
//   TICK button down N | TICK button up N   (1 left, 2 right, 3 middle)
//   TICK menu ITEM                          (the main menu's item of that
//                                            text chosen, as by a click)
//   TICK click NAME                         (a left click on the middle of
//                                            the shown control of that
//                                            object name; on the tab of a
//                                            hidden tab page; or the menu
//                                            item of that name chosen)
// Blank lines and lines starting with '#' are skipped; any other line that
// does not parse is refused with its number.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vrl::editor {

struct ScriptEvent {
  enum class Kind { kKeyDown, kKeyUp, kMove, kButtonDown, kButtonUp, kMenu, kClick };
  int tick = 0;
  Kind kind = Kind::kKeyDown;
  int key = 0;         // key code (keys) or button number 1..3 (buttons)
  int dx = 0, dy = 0;  // motion
  std::string item;    // the menu item's text
  std::string target;  // the control a click is for
};

struct ParsedScript {
  std::vector<ScriptEvent> events;  // in tick order (stable)
  std::string error;                // "line N: ..." for the first refused line
  bool Ok() const { return error.empty(); }
};

// Scripts longer than this are refused rather than read.
constexpr size_t kMaxScriptBytes = 1u << 20;

ParsedScript ParseInputScript(std::string_view text);

}  // namespace vrl::editor
