/*
 * Copies the input device's current state and the frame's flags into the shared records that the
 * player step reads.
 */
#include "game/frame/player_controls.h"

#include "game/frame/frame_state.h"
#include "game/world/ports/player_io.h"

namespace vrl {

void ReadPlayerControls() {
  const auto& f = Frame();
  const auto& dev = f.DXInput;
  auto& in = PlayerInput();
  const auto& keys = dev.Keys();
  // The source array sets the loop's length, so the target must hold at least as many keys.
  for (size_t i = 0; i < keys.size(); ++i) in.keys[i] = keys[i];
  for (int b = 0; b < 8; ++b) in.mouse_buttons[b] = dev.MouseButton(b) ? 1 : 0;
  in.wheel = dev.Wheel();
  in.mouse_dx = dev.MouseDX();
  in.mouse_dy = dev.MouseDY();
  auto& cf = ControlFrame();
  cf.FrameTime = f.FrameTime;
  cf.ConsoleOpen = Frame().ConsoleOpen;
  cf.ChatOpen = f.ChatOpen;
  cf.GameMenuShown = f.GameMenuShown;
}

}  // namespace vrl
