#include "game/demo/demo_frame.h"

#include "game/demo/demo_player.h"
#include "game/demo/demo_recorder.h"
#include "game/world/state/match_state.h"

namespace vrl {

void DemoFrame() {
  // Playback and recording exclude each other.
  if (Match().DemoPlaying) PlaybackStep();
  else RecordingFrame();
}

}  // namespace vrl
