/*
 * Turns the VRL_ environment variables into a ProgramSwitches record and holds the one AppState
 * that App() hands out by reference. A number with trailing characters is ignored, so its field
 * keeps the default.
 */
#include "game/app/app_state.h"

#include <cstdlib>

#include "game/app/test_shots.h"

namespace vrl {

ProgramSwitches ReadProgramSwitches() {
  ProgramSwitches s;
  s.video = VideoBackendFromText(std::getenv("VRL_VIDEO"));
  s.raster = WindowRasterFromText(std::getenv("VRL_RASTER"));
  if (const char* v = std::getenv("VRL_FIXED_CLOCK")) {
    s.paced_clock = std::string(v) == "paced";
    // "paced" sets both flags, "1" only fixed_clock, and other text leaves both off.
    s.fixed_clock = std::string(v) == "1" || s.paced_clock;
  }
  if (const char* v = std::getenv("VRL_SEED"); v != nullptr && *v != 0) {
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v, &end, 10);
    if (end != nullptr && *end == 0) {
      s.has_seed = true;
      // Only the low 32 bits are kept: 4294967297 gives seed 1.
      s.seed = static_cast<uint32_t>(n);
    }
  }
  if (const char* v = std::getenv("VRL_BIND")) s.bind_address = v;
  if (const char* v = std::getenv("VRL_PORT"); v != nullptr && *v != 0) {
    char* end = nullptr;
    const long long n = std::strtoll(v, &end, 10);
    if (end != nullptr && *end == 0) s.game_port = n;
  }
  if (const char* v = std::getenv("VRL_QUIT_AFTER"); v != nullptr && *v != 0) {
    char* end = nullptr;
    const long long n = std::strtoll(v, &end, 10);
    if (end != nullptr && *end == 0 && n >= 0) s.quit_after = n;
  }
  if (const char* v = std::getenv("VRL_INPUT_SCRIPT")) s.input_script = v;
  if (const char* v = std::getenv("VRL_HOME")) s.home = v;
  return s;
}

AppState& App() {
  static AppState s;
  return s;
}

void ResetAppState() {
  // Assigns over the same object, so references already taken from App() stay valid.
  App() = AppState{};
  ResetShotTicks();
}

}  // namespace vrl
