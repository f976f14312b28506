/*
 * Packs a player's velocities and aim angle into the small integers of the update messages,
 * writing corrected values back into the player as it goes.
 */
#include "game/net/player_sync_codec.h"

#include <algorithm>
#include <cmath>

#include "game/world/players/players.h"

namespace vrl {

namespace {

constexpr double kVelocityLimit = 5.0;
constexpr double kVelocityScale = 6553.5;

}  // namespace

uint16_t PackVelocity(double& v) {
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, -kVelocityLimit, kVelocityLimit);
  // The 16 bits are filled exactly: -5 gives 0 and 5 gives 65535. A velocity of 0 gives 32767 and
  // unpacks to about -0.00008.
  return static_cast<uint16_t>(std::trunc((v + kVelocityLimit) * kVelocityScale));
}

double UnpackVelocity(uint16_t stored) { return stored / kVelocityScale - kVelocityLimit; }

uint8_t PackAngle(double& angle) {
  if (!std::isfinite(angle)) return 0;
  if (angle < 0) angle += 360;
  // An angle below -360 is still negative here, and converting it to an unsigned byte would be
  // undefined.
  if (angle < 0) return 0;
  return angle >= 255 ? 255 : static_cast<uint8_t>(std::trunc(angle));
}

FullUpdateMsg PackFullUpdate(Tplayer& p) {
  FullUpdateMsg m;
  m.player = p.dxid;
  m.dx = PackVelocity(p.dx);
  // This clamps p.dy before EntryOf remembers it, so later comparisons use the held value.
  m.dy = PackVelocity(p.dy);
  m.x = static_cast<float>(p.x);
  m.y = static_cast<float>(p.y);
  m.flags = FlagsByte(p);
  m.angle = PackAngle(p.fangle);
  m.state = StateBits(p);
  return m;
}

ShortUpdateMsg PackShortUpdate(Tplayer& p) {
  ShortUpdateMsg m;
  m.player = p.dxid;
  m.dx = PackVelocity(p.dx);
  m.x = static_cast<float>(p.x);
  m.flags = FlagsByte(p);
  m.angle = PackAngle(p.fangle);
  m.state = StateBits(p);
  return m;
}

}  // namespace vrl
