#include "game/net/player_sync_codec.h"

#include <algorithm>
#include <cmath>

#include "game/world/players.h"

namespace vrl {

namespace {

constexpr double kVelocityLimit = 5.0;
constexpr double kVelocityScale = 6553.5;
constexpr uint16_t kFacingBits[4] = {0x01, 0x02, 0x08, 0x10};
constexpr uint16_t kDeathBits[3] = {0x20, 0x40, 0x80};
constexpr uint8_t kFlagBfg = 1, kFlagCrouch = 2, kFlagTyping = 8;
constexpr uint8_t kBfg = 8;

}  // namespace

uint16_t PackVelocity(double& v) {
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, -kVelocityLimit, kVelocityLimit);
  return static_cast<uint16_t>(std::trunc((v + kVelocityLimit) * kVelocityScale));
}

double UnpackVelocity(uint16_t stored) { return stored / kVelocityScale - kVelocityLimit; }

uint8_t PackAngle(double& angle) {
  if (!std::isfinite(angle)) return 0;
  if (angle < 0) angle += 360;
  if (angle < 0) return 0;
  return angle >= 255 ? 255 : static_cast<uint8_t>(std::trunc(angle));
}

uint16_t StateBits(const Tplayer& p) {
  uint16_t bits = 0;
  if (p.dir < 4) bits |= kFacingBits[p.dir];
  if (p.dead < 3) bits |= kDeathBits[p.dead];
  if (p.weapon < kBfg) bits |= static_cast<uint16_t>(0x100u << p.weapon);
  return bits;
}

uint8_t FlagsByte(const Tplayer& p) {
  uint8_t flags = 0;
  if (p.weapon == kBfg) flags |= kFlagBfg;
  if (p.crouch) flags |= kFlagCrouch;
  if (p.balloon == 1) flags |= kFlagTyping;
  return flags;
}

void ApplyStateBits(Tplayer& p, uint16_t bits, uint8_t flags) {
  for (uint8_t d = 0; d < 4; ++d)
    if (bits & kFacingBits[d]) p.dir = d;
  for (uint8_t s = 0; s < 3; ++s)
    if (bits & kDeathBits[s]) p.dead = s;
  for (uint8_t w = 0; w < kBfg; ++w)
    if (bits & (0x100u << w)) p.weapon = w;
  if (flags & kFlagBfg) p.weapon = kBfg;
  p.crouch = (flags & kFlagCrouch) ? 1 : 0;
  p.balloon = (flags & kFlagTyping) ? 1 : 0;
}

FullUpdateMsg PackFullUpdate(Tplayer& p) {
  FullUpdateMsg m;
  m.player = p.dxid;
  m.dx = PackVelocity(p.dx);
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
