// An input script for VRL_INPUT_SCRIPT built in tick order: lines given
// in any order come out sorted by tick (lines of one tick in the order
// given), with the ticks whose frames are to be saved (VRL_SHOT_TICKS).
#pragma once
#include <map>
#include <string>
#include <vector>

namespace vrltest {

class InputScript {
 public:
  void Line(int tick, const std::string& line) { lines_[tick].push_back(line); }
  // A key pressed at `tick` and let go `hold` ticks later.
  void Key(int tick, const std::string& name, int hold = 2) {
    Line(tick, "key down " + name);
    Line(tick + hold, "key up " + name);
  }
  // Moves the pointer to (x, y) on the 640 x 480 surface.
  void Point(int tick, int x, int y) {
    Line(tick, "move -5000 -5000");
    Line(tick, "move " + std::to_string(x) + " " + std::to_string(y));
  }
  // The pointer moved to (x, y) at `tick`, the left button pressed `wait`
  // ticks later and let go two ticks after that.
  void Click(int tick, int x, int y, int wait = 0) {
    Point(tick, x, y);
    Line(tick + wait, "button down 1");
    Line(tick + wait + 2, "button up 1");
  }
  // The frame of `tick` is saved.
  void Capture(int tick) { captures_.push_back(tick); }
  // The VRL_SHOT_TICKS value.
  std::string Captures() const {
    std::string s;
    for (int t : captures_) s += (s.empty() ? "" : ",") + std::to_string(t);
    return s;
  }
  // The script file's text.
  std::string Text() const {
    std::string s;
    for (const auto& [tick, lines] : lines_)
      for (const auto& l : lines) s += std::to_string(tick) + " " + l + "\n";
    return s;
  }

 private:
  std::map<int, std::vector<std::string>> lines_;
  std::vector<int> captures_;
};

}  // namespace vrltest
