// World rules that other world code already calls but that are still being
// built: item pick-up and cell effects, special map objects (buttons, doors,
// teleports), dropped weapons, powerups and flags, domination points, and
// the match end. Each entry becomes a direct call when its rule lands; until
// then the program's wiring leaves it empty, an empty entry does nothing and
// a query answers false.
#pragma once
#include <cstdint>

#include "common/service_entry.h"

namespace vrl {

struct Tplayer;

struct PendingWorldRulesTable {
  static constexpr const char* kTableName = "PendingWorldRules";
  // Item pick-up and cell effects (jump pads, lava, death areas).
  VRL_SERVICE(void(int slot), PickupItems);
  VRL_SERVICE(void(int slot), ApplyCellEffects);
  // Special map objects: one object's step; a shot pressing a shootable
  // button or hitting a door trigger.
  VRL_SERVICE(void(int index), SpecialObjectThink);
  VRL_SERVICE(bool(int x, int y), ShootButton, false);
  VRL_SERVICE(bool(int x, int y), ShootDoorTrigger, false);
  // What a dying player drops.
  VRL_SERVICE(void(Tplayer& player), DropPlayerWeapon);
  VRL_SERVICE(void(Tplayer& player), DropPlayerPowerup);
  VRL_SERVICE(void(Tplayer& player), DropCarriedFlag);
  // Domination points back to nobody at the match start.
  VRL_SERVICE(void(), ResetDomPoints);
  // The match end (reason END_...) and the tie test of sudden death.
  VRL_SERVICE(void(uint8_t reason), EndMatch);
  VRL_SERVICE(bool(), IsScoreTied, false);
};
PendingWorldRulesTable& PendingWorldRules();

}  // namespace vrl
