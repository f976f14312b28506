// The values every shot starts from, on any machine: the weapon's refire
// frames and where and at what angle a shot leaves the player.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;

// Refire frames by weapon, without and with haste.
struct RefireTimes {
  uint8_t normal, haste;
};
RefireTimes WeaponRefire(int weapon);

// The launch offset (+3 crouching, -5 standing) and the launch angle in
// degrees clockwise from up, before the 360 rule: facing e = 1 when the
// player faces left unless `level_e` forces e = 0; the bot angle replaces
// it for a bot when `use_bot` is set.
int LaunchOffset(const Tplayer& p);
double LaunchAngle(const Tplayer& p, bool level_e, bool use_bot);
// The direction from the aim point to the launch point in degrees
// (atan2, unrounded; LaunchAngle is this less 90), with e as above.
double AimDegrees(const Tplayer& p, bool level_e);

}  // namespace vrl
