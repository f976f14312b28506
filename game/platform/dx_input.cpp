/*
 * Collects input events as they come and shows them to the game one poll at a time. Feed changes
 * the held keys and adds up motion; Update publishes both and empties the sums. UpdateMissed
 * refreshes the published state without taking new presses or motion, and Reset clears everything.
 */
#include "game/platform/dx_input.h"

#include <algorithm>

#include "common/key_codes.h"

namespace vrl {
namespace {
// Keeps the summed motion of one poll within a sane range.
int AddClamped(int a, int b) {
  const long s = static_cast<long>(a) + b;
  return static_cast<int>(std::clamp(s, -1000000L, 1000000L));
}
}  // namespace

void TDXInput::Feed(const InputEvent& ev) {
  switch (ev.kind) {
    case InputKind::KeyDown:
    case InputKind::KeyUp: {
      if (ev.code <= 0 || ev.code >= kKeyCodeCount) return;
      const uint8_t v = ev.kind == InputKind::KeyDown ? 1 : 0;
      held_[static_cast<size_t>(ev.code)] = v;
      // Generic modifier codes hold while either side is held; a generic
      // code alone (from a script) stands for the left key.
      const int g = GenericKeyCode(ev.code);
      if (g != ev.code) {
        const int left = g == kKeyShift ? kKeyLShift : g == kKeyCtrl ? kKeyLCtrl : kKeyLAlt;
        // Releasing left shift while right shift is down keeps the generic code at 1. The right
        // key's code must directly follow the left one's.
        held_[static_cast<size_t>(g)] = held_[static_cast<size_t>(left)] | held_[static_cast<size_t>(left + 1)];
      } else if (ev.code == kKeyShift || ev.code == kKeyCtrl || ev.code == kKeyAlt) {
        const int left = ev.code == kKeyShift ? kKeyLShift : ev.code == kKeyCtrl ? kKeyLCtrl : kKeyLAlt;
        held_[static_cast<size_t>(left)] = v;
      }
      break;
    }
    case InputKind::ButtonDown:
    case InputKind::ButtonUp: {
      const int code = MouseButtonCode(ev.code);
      if (code != 0) held_[static_cast<size_t>(code)] = ev.kind == InputKind::ButtonDown ? 1 : 0;
      break;
    }
    case InputKind::Move:
      pending_dx_ = AddClamped(pending_dx_, ev.dx);
      pending_dy_ = AddClamped(pending_dy_, ev.dy);
      break;
    case InputKind::Wheel:
      // Only the latest direction is kept, so several notches between two polls count as one.
      pending_wheel_ = ev.code > 0 ? 1 : ev.code < 0 ? -1 : pending_wheel_;
      break;
    default:
      break;
  }
}

void TDXInput::Update() {
  keys_ = held_;
  polled_held_ = held_;
  mouse_dx_ = pending_dx_;
  mouse_dy_ = pending_dy_;
  wheel_ = pending_wheel_;
  pending_dx_ = pending_dy_ = pending_wheel_ = 0;
  // The wheel has no release event, so its codes are set anew and last for one poll.
  keys_[kKeyWheelUp] = wheel_ > 0 ? 1 : 0;
  keys_[kKeyWheelDown] = wheel_ < 0 ? 1 : 0;
}

void TDXInput::UpdateMissed() {
  // A key released since the last Update goes up at once, while a newly pressed one waits for the
  // next Update. Pending motion is left untouched for that Update too.
  for (size_t i = 0; i < keys_.size(); ++i) keys_[i] = polled_held_[i] & held_[i];
  mouse_dx_ = mouse_dy_ = wheel_ = 0;
  keys_[kKeyWheelUp] = 0;
  keys_[kKeyWheelDown] = 0;
}

void TDXInput::Reset() {
  held_.fill(0);
  polled_held_.fill(0);
  keys_.fill(0);
  pending_dx_ = pending_dy_ = pending_wheel_ = 0;
  mouse_dx_ = mouse_dy_ = wheel_ = 0;
}

bool TDXInput::MouseButton(int index) const {
  if (index < 0 || index > 7) return false;
  // The index counts from 0 and MouseButtonCode from 1, so index 0 asks for button 1.
  return keys_[static_cast<size_t>(MouseButtonCode(index + 1))] != 0;
}

}  // namespace vrl
