/*
 * Keeps one input state and one frame state for the whole program and answers key tests from the
 * former. A test runs from key set to action slot to key code to device.
 */
#include "game/world/ports/player_io.h"

#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

PlayerInputState& PlayerInput() {
  static PlayerInputState state;
  return state;
}

ControlFrameState& ControlFrame() {
  static ControlFrameState state;
  return state;
}

bool DemoRecordingNow() { return DemoPort().Recording(); }

void WriteDemoRecord(uint8_t kind, const uint8_t* payload, size_t size) {
  if (!DemoRecordingNow()) return;
  DemoPort().WriteRecord(kind, payload, size);
}

bool IsInputDown(uint8_t code) {
  const auto& in = PlayerInput();
  if (code == 253) return in.wheel > 0;
  if (code == 254) return in.wheel < 0;
  if (code >= 250 && code <= 252) return in.mouse_buttons[code - 250] != 0;
  if (code >= 245 && code <= 249) return in.mouse_buttons[code - 245 + 3] != 0;
  return in.keys[code] != 0;
}

bool ActionDown(int action) {
  const auto& in = PlayerInput();
  if (in.action_keys == nullptr || action < 0 || action >= kActionSlotCount) return false;
  const int32_t code = in.action_keys[action];
  // Must precede the cast, which would wrap 256 to 0 and 300 to 44.
  if (code <= 0 || code > 255) return false;
  return IsInputDown(static_cast<uint8_t>(code));
}

bool KeysetActionDown(uint8_t keyset, int action) {
  if (keyset == 1) return ActionDown(action);
  // ACT_FIRE gives 8 + 20 = 28; ACT_SCOREBOARD gives 39, which ActionDown rejects.
  if (keyset == 2) return ActionDown(action + ACT_P2);
  return false;
}

void ResetPlayerIo() {
  // Also nulls action_keys, so no action counts as held until a table is set again.
  PlayerInput() = PlayerInputState{};
  ControlFrame() = ControlFrameState{};
}

}  // namespace vrl
