// The special objects a shot can set off (buttons and door triggers), by
// slot. Every flying object and every step of a trace asks whether it hit
// one, and a map has few of them among up to 256 slots, so while the object
// pass runs the slots of each type are listed once and only those are
// visited. The types of the slots change only when a map is loaded; a load
// drops the lists, and outside a held list the whole table is scanned.
#pragma once
#include <cstdint>

namespace vrl {

struct TSpecialObject;

// A rectangle of pixels, its edges included; empty when x1 > x2.
struct ShotArea {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};
// Where a shot sets off a button, and the strip of a door trigger (empty
// for an orientation that has none).
ShotArea ButtonShotArea(TSpecialObject& button);
ShotArea DoorTriggerShotArea(TSpecialObject& trigger);

// The listed slots of one type, in slot order; `held` is false while no
// list is held (the caller then visits every slot).
struct ShootableSlots {
  bool held = false;
  int count = 0;
  const uint8_t* slots = nullptr;
};
ShootableSlots HeldButtonSlots();
ShootableSlots HeldDoorTriggerSlots();

namespace shootables_detail {
// Whether the lists are held, and then the rectangles holding the areas
// of all listed buttons and of all listed door triggers.
struct HeldBounds {
  bool held = false;
  ShotArea buttons, triggers;
};
inline HeldBounds held_bounds;
}  // namespace shootables_detail

// True while the lists are held and the point lies outside the areas of
// all listed buttons (door triggers): a shot there sets none of them off.
// Most shots are far from every one, so this is asked first, inline.
inline bool MissesEveryButton(int x, int y) {
  const auto& b = shootables_detail::held_bounds;
  return b.held && !b.buttons.Contains(x, y);
}
inline bool MissesEveryDoorTrigger(int x, int y) {
  const auto& b = shootables_detail::held_bounds;
  return b.held && !b.triggers.Contains(x, y);
}

// Lists the slots of the loaded table for the time it lives; nested
// holders share the outermost one's lists.
class ShootablesHolder {
 public:
  ShootablesHolder();
  ~ShootablesHolder();
  ShootablesHolder(const ShootablesHolder&) = delete;
  ShootablesHolder& operator=(const ShootablesHolder&) = delete;

 private:
  bool outermost_;
};

// Called by whatever rewrites the types of the table (a map load, a
// reset): the held lists are dropped until the next holder.
void DropShootableLists();

}  // namespace vrl
