// The special objects a shot can set off (buttons and door triggers), by
// slot. Every flying object and every step of a trace asks whether it hit
// one, and a map has few of them among up to 256 slots, so while the object
// pass runs the slots of each type are listed once and only those are
// visited. The types of the slots change only when a map is loaded; a load
// drops the lists, and outside a held list the whole table is scanned.
#pragma once
#include <cstdint>

namespace vrl {

// The listed slots of one type, in slot order; `held` is false while no
// list is held (the caller then visits every slot).
struct ShootableSlots {
  bool held = false;
  int count = 0;
  const uint8_t* slots = nullptr;
};
ShootableSlots HeldButtonSlots();
ShootableSlots HeldDoorTriggerSlots();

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
