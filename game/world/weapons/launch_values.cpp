/*
 * Reads only the player passed in: LaunchAngle is AimDegrees turned back by 90, and both share
 * LaunchOffset's crouch height.
 */
#include "game/world/weapons/launch_values.h"

#include <cmath>

#include "game/world/players/players.h"

namespace vrl {
namespace {

constexpr double kDegrees = 57.29577951308232;

}  // namespace

RefireTimes WeaponRefire(int weapon) {
  static constexpr RefireTimes kTimes[9] = {{1, 1}, {5, 4},   {50, 40}, {45, 30}, {40, 30},
                                            {0, 0}, {85, 50}, {5, 5},   {12, 8}};
  if (weapon < 0 || weapon > 8) return {0, 0};
  return kTimes[weapon];
}

int LaunchOffset(const Tplayer& p) { return p.crouch ? 3 : -5; }

double LaunchAngle(const Tplayer& p, bool level_e, bool use_bot) {
  if (use_bot && p.control == 2) return std::isfinite(p.botangle) ? p.botangle : 0.0;
  const double a = AimDegrees(p, level_e) - 90;
  return std::isfinite(a) ? a : 0.0;
}

double AimDegrees(const Tplayer& p, bool level_e) {
  const int o = LaunchOffset(p);
  const int e = (level_e || p.dir == 1 || p.dir == 3) ? 0 : 1;
  // The vector runs from the aim point back to the launch point. Standing at (100, 100), facing
  // dir 1 and aiming at (200, 95) gives atan2(0, -100) = 180, so LaunchAngle returns 90.
  return std::atan2(p.y - p.aimy + o, p.x - p.aimx - e) * kDegrees;
}

}  // namespace vrl
