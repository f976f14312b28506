/*
 * Owns the frame's one FrameState and answers the small questions lower layers ask of it.
 */
#include "game/frame/frame_state.h"

#include "game/frame/match_clock.h"
#include "game/frame/match_flow.h"

namespace vrl {

namespace frame_state_detail {
constinit std::unique_ptr<FrameState> g_frame;
FrameState& MakeFrame() {
  if (g_frame == nullptr) g_frame = std::make_unique<FrameState>();
  return *g_frame;
}
}  // namespace frame_state_detail

void ResetFrameState() {
  // The new record is built before the old one is destroyed, so two TPowerGraph objects may exist
  // for a moment, and a reference taken from Frame() earlier dangles afterwards. Fetch it again
  // after a reset.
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
