/*
 * Walks a fixed preference table for the first usable weapon, then records it in nextweapon and
 * starts weaponchange; the weapon in hand is not altered here.
 */
#include "game/world/weapons/auto_switch.h"

#include "game/world/objects/combat.h"
#include "game/world/players/players.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

struct Choice {
  uint8_t weapon;
  bool explosive;
};
// Order is rank, since the first match wins. With only rockets and shells left, setting 2 gives
// the rocket launcher, setting 1 skips it and gives the shotgun.
constexpr Choice kOrder[] = {{WPN_BFG, true},    {WPN_PLASMA, false},  {WPN_SHAFT, false},  {WPN_RAILGUN, false},
                             {WPN_ROCKET, true}, {WPN_SHOTGUN, false}, {WPN_GRENADE, true}, {WPN_MACHINEGUN, false}};

// A weapon without a case here counts as not owned, so a new kOrder entry also needs one.
bool Owns(const Tplayer& p, uint8_t weapon) {
  switch (weapon) {
    case WPN_MACHINEGUN:
      return p.has_mg != 0;
    case WPN_SHOTGUN:
      return p.has_sg != 0;
    case WPN_GRENADE:
      return p.has_gl != 0;
    case WPN_ROCKET:
      return p.has_rl != 0;
    case WPN_SHAFT:
      return p.has_sh != 0;
    case WPN_RAILGUN:
      return p.has_rg != 0;
    case WPN_PLASMA:
      return p.has_pg != 0;
    case WPN_BFG:
      return p.has_bfg != 0;
    default:
      return false;
  }
}

// The player's own setting; other control values have none.
uint8_t SettingOf(const Tplayer& p) {
  if (p.control == 0) return Vars().weaponswitch_on_end;
  if (p.control == 1) return Vars().p2weaponswitch_on_end;
  return 1;
}

}  // namespace

uint8_t AutoSwitchChoice(const Tplayer& p, uint8_t setting) {
  const bool explosives = setting == 2;
  for (const Choice& c : kOrder)
    if ((explosives || !c.explosive) && Owns(p, c.weapon) && p.ammo[c.weapon] > 0) return c.weapon;
  // Needs no ownership or ammunition check, so the search cannot come back empty.
  return WPN_GAUNTLET;
}

void AutoSwitchWeapon(Tplayer& p) {
  if (p.remote != 0 || p.health <= 0 || Match().DemoPlaying) return;
  // Must come before the choice, which would treat 0 like 1.
  if ((p.control == 0 && Vars().weaponswitch_on_end == 0) || (p.control == 1 && Vars().p2weaponswitch_on_end == 0))
    return;
  p.nextweapon = AutoSwitchChoice(p, SettingOf(p));
  p.weaponchange = 10;
  ShowWeaponBarFor(&p);
}

}  // namespace vrl
