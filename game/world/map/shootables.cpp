/*
 * Lists the slots of buttons and door triggers while a ShootablesHolder lives, with one bounding
 * rectangle for each type. The outermost holder builds the lists and ends them; nested ones only
 * change the count. The `held` flag sits beside the bounds and governs both: once it is cleared,
 * the slot lists are reported as not held and the quick miss tests rule nothing out.
 */
#include "game/world/map/shootables.h"

#include <algorithm>

#include "common/map_file.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/special_object_words.h"

namespace vrl {
namespace {

// Whether they are held is kept with their bounds (shootables.h).
struct Lists {
  int holders = 0;
  int buttons = 0, triggers = 0;
  uint8_t button_slots[kSpecialObjectSlots] = {};
  uint8_t trigger_slots[kSpecialObjectSlots] = {};
};

shootables_detail::HeldBounds& Held() { return shootables_detail::held_bounds; }

// The smallest rectangle holding both.
ShotArea Union(const ShotArea& a, const ShotArea& b) {
  // An empty area must not take part: its 0, 0 corner would stretch the union to the map's origin.
  if (a.x1 > a.x2) return b;
  if (b.x1 > b.x2) return a;
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

Lists& TheLists() {
  static Lists lists;
  return lists;
}

void Build(Lists& l) {
  auto& so = SpecialObjs();
  // SpecialObjectMax is used as the last index, not as a count, and is kept inside the table.
  const int last = std::min<int>(so.SpecialObjectMax, kSpecialObjectSlots - 1);
  l.buttons = l.triggers = 0;
  auto& bounds = Held();
  bounds.buttons = bounds.triggers = ShotArea{};
  for (int i = 0; i <= last; ++i) {
    TSpecialObject& o = so.SpecialObjects[i];
    if (o.objtype == SOBJ_BUTTON) {
      l.button_slots[l.buttons++] = static_cast<uint8_t>(i);
      bounds.buttons = Union(bounds.buttons, ButtonShotArea(o));
    }
    if (o.objtype == SOBJ_DOORTRIGGER) {
      l.trigger_slots[l.triggers++] = static_cast<uint8_t>(i);
      bounds.triggers = Union(bounds.triggers, DoorTriggerShotArea(o));
    }
  }
  bounds.held = true;
}

}  // namespace

ShotArea ButtonShotArea(TSpecialObject& b) {
  const int bx = b.x * kCellWidth, by = b.y * kCellHeight;
  return {bx, by - 4, bx + 32, by + 20};
}

ShotArea DoorTriggerShotArea(TSpecialObject& t) {
  const int x = t.x * kCellWidth, y = t.y * kCellHeight, len = sobj::DoorLength(t);
  switch (sobj::Orientation(t)) {
    case 0:
      // The strip runs along the door: length 3 covers x to x + 96 here, and y to y + 48 when
      // upright.
      return {x, y, x + len * 32, y + 8};
    case 1:
      return {x, y, x + 8, y + len * 16};
    case 2:
      return {x, y + 8, x + len * 32, y + 16};
    case 3:
      return {x + 24, y, x + 32, y + len * 16};
    default:
      return {};  // no strip
  }
}

ShootableSlots HeldButtonSlots() {
  const Lists& l = TheLists();
  return {Held().held, l.buttons, l.button_slots};
}

ShootableSlots HeldDoorTriggerSlots() {
  const Lists& l = TheLists();
  return {Held().held, l.triggers, l.trigger_slots};
}

ShootablesHolder::ShootablesHolder() : outermost_(TheLists().holders == 0) {
  Lists& l = TheLists();
  ++l.holders;
  if (outermost_) Build(l);
}

ShootablesHolder::~ShootablesHolder() {
  Lists& l = TheLists();
  --l.holders;
  if (outermost_) Held().held = false;
}

// The holder count stays, so a holder nested in a living one does not rebuild the lists; that
// takes a new outermost holder.
void DropShootableLists() { Held().held = false; }

}  // namespace vrl
