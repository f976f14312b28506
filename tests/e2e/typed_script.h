// An input script for a run on the fixed clock, with console lines typed in
// it, and the environment of such a run.
#pragma once
#include <fstream>
#include <map>
#include <string>

#include "input_script.h"
#include "run_program.h"

namespace vrltest {

// No window, the fixed clock, a known seed, the script, and the quit tick.
inline std::map<std::string, std::string> FixedClockEnv(const std::string& script, int ticks) {
  return {{"VRL_VIDEO", "null"},
          {"VRL_FIXED_CLOCK", "1"},
          {"VRL_SEED", "1"},
          {"VRL_INPUT_SCRIPT", script},
          {"VRL_QUIT_AFTER", std::to_string(ticks)}};
}

class TypedScript : public InputScript {
 public:
  // A line typed into the console, which opens for it and closes after.
  void Typed(int tick, const std::string& line) {
    Key(tick, "console", 1);
    Line(tick + 3, "text " + line);
    Key(tick + 5, "enter", 1);
    Key(tick + 8, "console", 1);
  }
  // Written into the run's folder; its path.
  std::string Write(const TempDir& dir, const std::string& name = "input.txt") const {
    const std::string path = dir / name;
    std::ofstream(path) << Text();
    return path;
  }
};

}  // namespace vrltest
