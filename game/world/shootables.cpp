/*
 * Holds one shared record of the slots that are buttons or door triggers, filled when the
 * outermost ShootablesHolder is made and marked unheld when it ends or the lists are dropped. The
 * two getters hand out views into that record, so a caller must test held before it trusts the
 * count.
 */
#include "game/world/shootables.h"

#include <algorithm>

#include "common/map_file.h"
#include "game/world/map_grid.h"

namespace vrl {
namespace {

struct Lists {
  int holders = 0;
  bool held = false;
  int buttons = 0, triggers = 0;
  uint8_t button_slots[kSpecialObjectSlots] = {};
  uint8_t trigger_slots[kSpecialObjectSlots] = {};
};

Lists& TheLists() {
  static Lists lists;
  return lists;
}

// Slots 0, 3 and 5 holding button, door trigger and button give button_slots {0, 5} and
// trigger_slots {3}. SpecialObjectMax is the last index, not a count, so it is clamped to one
// below the array size.
void Build(Lists& l) {
  const auto& so = SpecialObjs();
  const int last = std::min<int>(so.SpecialObjectMax, kSpecialObjectSlots - 1);
  l.buttons = l.triggers = 0;
  for (int i = 0; i <= last; ++i) {
    const uint8_t type = so.SpecialObjects[i].objtype;
    if (type == SOBJ_BUTTON) l.button_slots[l.buttons++] = static_cast<uint8_t>(i);
    if (type == SOBJ_DOORTRIGGER) l.trigger_slots[l.triggers++] = static_cast<uint8_t>(i);
  }
  l.held = true;
}

}  // namespace

ShootableSlots HeldButtonSlots() {
  const Lists& l = TheLists();
  return {l.held, l.buttons, l.button_slots};
}

ShootableSlots HeldDoorTriggerSlots() {
  const Lists& l = TheLists();
  return {l.held, l.triggers, l.trigger_slots};
}

// outermost_ is set before the body raises the count, so just the first holder sees 0. A nested
// holder builds nothing, even after DropShootableLists.
ShootablesHolder::ShootablesHolder() : outermost_(TheLists().holders == 0) {
  Lists& l = TheLists();
  ++l.holders;
  if (outermost_) Build(l);
}

ShootablesHolder::~ShootablesHolder() {
  Lists& l = TheLists();
  --l.holders;
  if (outermost_) l.held = false;
}

void DropShootableLists() { TheLists().held = false; }

}  // namespace vrl
