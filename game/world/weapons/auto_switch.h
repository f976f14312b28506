// The automatic weapon switch of a local player whose weapon ran dry: the
// best remaining weapon by a fixed order, explosive ones only when the
// player's setting allows them (weaponswitch_on_end, p2weaponswitch_on_end:
// 0 off, 1 best without explosives, 2 best of all).
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;

// The weapon the switch would choose for the player, given its setting
// (1 or 2): the first owned weapon with ammunition of BFG, plasma gun,
// shaft, railgun, rocket launcher, shotgun, grenade launcher, machine gun;
// the gauntlet when none is left.
uint8_t AutoSwitchChoice(const Tplayer& player, uint8_t setting);

// Starts the switch to that weapon and shows the weapon bar. Nothing for a
// remote or dead player, during demo playback, or with the setting at 0.
void AutoSwitchWeapon(Tplayer& player);

}  // namespace vrl
