// TDXInput: the state of keyboard, mouse and joystick, indexed by the
// game's key codes. Input events change the device state as they arrive;
// Update (once per tick) takes the state for this poll: the keys held, the
// mouse movement since the previous poll and the wheel, whose codes 253 (up)
// and 254 (down) read as held for the one poll after the step.
//
// A pass of the frame timer that makes up for missed ticks runs them back
// to back after the events that came in meanwhile. Those ticks stand for
// the time before the events were read: their polls (UpdateMissed) hold
// only the keys held both at the previous poll and now, so a key pressed
// meanwhile is first held in the pass's last tick and a key let go
// meanwhile in none of them. A press is thus never held in more ticks than
// the time it was seen held gives.
#pragma once
#include <array>
#include <cstdint>

#include "common/key_codes.h"
#include "game/platform/input_events.h"

namespace vrl {

class TDXInput {
 public:
  // Feeds one event into the device state (key, button, motion, wheel;
  // other kinds are ignored).
  void Feed(const InputEvent& ev);
  // The poll of one tick.
  void Update();
  // The poll of a tick made up before the last tick of a pass: the keys
  // held at the previous poll and still held, no motion, no wheel.
  void UpdateMissed();
  // Releases every key and forgets pending motion (device released, focus
  // lost).
  void Reset();

  // State of the current poll.
  bool KeyDown(int code) const { return code >= 0 && code < kKeyCodeCount && keys_[static_cast<size_t>(code)] != 0; }
  const std::array<uint8_t, kKeyCodeCount>& Keys() const { return keys_; }
  int MouseDX() const { return mouse_dx_; }
  int MouseDY() const { return mouse_dy_; }
  // Mouse button 0..7 (0 left, 1 right, 2 middle, 3..7 further buttons).
  bool MouseButton(int index) const;
  int Wheel() const { return wheel_; }  // +1 up, -1 down, 0 none in this poll

  // Live device state (between polls), for the key handlers.
  bool Held(int code) const { return code >= 0 && code < kKeyCodeCount && held_[static_cast<size_t>(code)] != 0; }

 private:
  std::array<uint8_t, kKeyCodeCount> held_{};
  std::array<uint8_t, kKeyCodeCount> keys_{};
  std::array<uint8_t, kKeyCodeCount> polled_held_{};  // held_ at the last Update
  int pending_dx_ = 0, pending_dy_ = 0, pending_wheel_ = 0;
  int mouse_dx_ = 0, mouse_dy_ = 0, wheel_ = 0;
};

}  // namespace vrl
