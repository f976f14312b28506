#include "game/frame/frame_state.h"

#include <cstdlib>

#include "game/frame/match_clock.h"
#include "game/frame/match_flow.h"

namespace vrl {

ProgramSwitches ReadProgramSwitches() {
  ProgramSwitches s;
  s.video = VideoBackendFromText(std::getenv("VRL_VIDEO"));
  s.raster = WindowRasterFromText(std::getenv("VRL_RASTER"));
  if (const char* v = std::getenv("VRL_FIXED_CLOCK")) s.fixed_clock = std::string(v) == "1";
  if (const char* v = std::getenv("VRL_SEED"); v != nullptr && *v != 0) {
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v, &end, 10);
    if (end != nullptr && *end == 0) {
      s.has_seed = true;
      s.seed = static_cast<uint32_t>(n);
    }
  }
  if (const char* v = std::getenv("VRL_BIND")) s.bind_address = v;
  if (const char* v = std::getenv("VRL_QUIT_AFTER"); v != nullptr && *v != 0) {
    char* end = nullptr;
    const long long n = std::strtoll(v, &end, 10);
    if (end != nullptr && *end == 0 && n >= 0) s.quit_after = n;
  }
  if (const char* v = std::getenv("VRL_INPUT_SCRIPT")) s.input_script = v;
  if (const char* v = std::getenv("VRL_HOME")) s.home = v;
  return s;
}

namespace frame_state_detail {
constinit std::unique_ptr<FrameState> g_frame;
FrameState& MakeFrame() {
  if (g_frame == nullptr) g_frame = std::make_unique<FrameState>();
  return *g_frame;
}
}  // namespace frame_state_detail

void ResetFrameState() {
  frame_state_detail::g_frame = std::make_unique<FrameState>();
  ResetMatchClock();
  ResetMatchFlowFrame();
}

uint32_t FrameTimeNow() { return Frame().FrameTime; }

void RenderSurfaceSize(int& width, int& height) {
  width = Frame().PowerGraph.Width;
  height = Frame().PowerGraph.Height;
}

int ScreenWidth() { return Frame().PowerGraph.Width; }
int ScreenHeight() { return Frame().PowerGraph.Height; }
bool ProgramStarted() { return Frame().Started != 0; }
bool MenuShown() { return Frame().InMenu != 0; }
uint8_t FlagAnimationFrame() { return Frame().FlagAnimFrame; }
void SetFrameRate(int frames_per_second) { Frame().DXTimer.SetFPS(frames_per_second); }

}  // namespace vrl
