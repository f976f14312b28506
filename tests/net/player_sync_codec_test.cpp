// The packed forms of a player's movement state, and the two updates built
// from a player and read back.
#include "game/net/player_sync_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "game/protocol/protocol.h"
#include "game/world/players/players.h"

namespace {

// Checks how velocity, angle, facing, death, weapon and flags are squeezed into the bytes of the
// full and short updates and read back. PackVelocity and PackAngle take the sender's own value by
// reference and write the held one back, so the sender goes on from nearly the number its
// receivers get. The packed forms are tested alone first; the last test encodes both updates from
// one player and looks at their bytes. In VelocityCase, stored is (v + 5) * 6553.5 cut to a whole
// number, so 1.0 gives 39321.
struct VelocityCase {
  double v;
  uint16_t stored;
  double kept;  // the sender's own velocity afterwards
};

TEST(PlayerSyncCodec, VelocitiesAreHeldToFiveAndPackedInSixteenBits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const VelocityCase cases[] = {
      {7.3, 65535, 5.0}, {5.0, 65535, 5.0}, {-5.0, 0, -5.0},     {-9.0, 0, -5.0},
      {0.0, 32767, 0.0}, {1.0, 39321, 1.0}, {-2.5, 16383, -2.5}, {nan, 32767, 0.0},
  };
  for (const VelocityCase& c : cases) {
    double v = c.v;
    EXPECT_EQ(vrl::PackVelocity(v), c.stored) << c.v;
    EXPECT_EQ(v, c.kept) << c.v;
  }
  // The receiver's value lies within one step of what was sent.
  for (double v : {-5.0, -3.3, 0.0, 0.7, 4.99}) {
    // PackVelocity writes to its argument, so v is kept apart as the value to compare with. One
    // step is 10 / 65535, about 0.00015.
    double sent = v;
    EXPECT_NEAR(vrl::UnpackVelocity(vrl::PackVelocity(sent)), v, 1.0 / 6553.5) << v;
  }
}

TEST(PlayerSyncCodec, AngleByte) {
  struct Case {
    double angle;
    uint8_t byte;
    double kept;
  };
  // A negative angle gains 360, and that sum is what the sender keeps; the byte is then cut to a
  // whole number and held to 255. So -100 becomes 260 and is stored as 255, while -300 becomes 60
  // and fits.
  const Case cases[] = {{0, 0, 0}, {127.9, 127, 127.9}, {255, 255, 255}, {-100, 255, 260}, {-300, 60, 60}};
  for (const Case& c : cases) {
    double a = c.angle;
    EXPECT_EQ(vrl::PackAngle(a), c.byte) << c.angle;
    EXPECT_DOUBLE_EQ(a, c.kept) << c.angle;
  }
  double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(vrl::PackAngle(inf), 0);
}

TEST(PlayerSyncCodec, StateBitsAndFlagsRoundTripEveryFacingDeathAndWeapon) {
  for (uint8_t dir = 0; dir < 4; ++dir)
    for (uint8_t dead = 0; dead < 3; ++dead)
      for (uint8_t weapon = 0; weapon <= 8; ++weapon) {
        vrl::Tplayer p;
        p.dir = dir;
        p.dead = dead;
        p.weapon = weapon;
        p.crouch = weapon % 2;
        p.balloon = dead == 1 ? 1 : 0;
        const uint16_t bits = vrl::StateBits(p);
        const uint8_t flags = vrl::FlagsByte(p);
        EXPECT_EQ(bits & 0x04, 0) << "bit 2 is never set";
        EXPECT_EQ(vrl::ReportsAlive(bits), dead == 0);
        vrl::Tplayer q;
        // q starts from mirrored values, such as dir 3 where p has 0, so that a field
        // ApplyStateBits leaves alone shows up.
        q.dir = 3 - dir;
        q.dead = 2 - dead;
        q.weapon = static_cast<uint8_t>(8 - weapon);
        q.crouch = 1 - p.crouch;
        q.balloon = 1 - p.balloon;
        vrl::ApplyStateBits(q, bits, flags);
        EXPECT_EQ(q.dir, dir);
        EXPECT_EQ(q.dead, dead);
        EXPECT_EQ(q.weapon, weapon);
        EXPECT_EQ(q.crouch, p.crouch);
        EXPECT_EQ(q.balloon, p.balloon);
      }
}

TEST(PlayerSyncCodec, KnownBitsAndFlags) {
  vrl::Tplayer p;
  p.dir = 3;     // standing right: bit 4
  p.dead = 0;    // alive: bit 5
  p.weapon = 6;  // railgun: bit 14
  EXPECT_EQ(vrl::StateBits(p), 0x10 | 0x20 | 0x4000);
  EXPECT_EQ(vrl::FlagsByte(p), 0);
  // Weapon 6 sits at bit 8 + 6 of the state word. Weapon 8 would need bit 16, which the word does
  // not have, so it travels in the flags byte and the state word is left with facing and life.
  p.weapon = 8;
  p.crouch = 1;
  p.balloon = 1;
  EXPECT_EQ(vrl::StateBits(p), 0x10 | 0x20);
  EXPECT_EQ(vrl::FlagsByte(p), 1 | 2 | 8);
}

TEST(PlayerSyncCodec, UpdatesCarryThePlayersStateAtTheirOffsets) {
  vrl::Tplayer p;
  p.dxid = 0x1234;
  p.dx = 7.3;
  p.dy = -5;
  p.x = 100.5;
  p.y = 200.25;
  p.fangle = 90;
  p.dir = 1;
  p.weapon = 2;
  uint8_t buf[vrl::kMaxMessageBytes];
  const size_t n = vrl::EncodeMessage(vrl::PackFullUpdate(p), buf);
  ASSERT_EQ(n, 19u);
  EXPECT_EQ(p.dx, 5.0);
  const uint8_t head[] = {0x03, 0x34, 0x12, 0xFF, 0xFF, 0x00, 0x00};
  EXPECT_TRUE(std::equal(head, head + 7, buf));
  float x, y;
  std::memcpy(&x, buf + 7, 4);
  std::memcpy(&y, buf + 11, 4);
  EXPECT_EQ(x, 100.5f);
  EXPECT_EQ(y, 200.25f);
  EXPECT_EQ(buf[15], 0);
  EXPECT_EQ(buf[16], 90);
  EXPECT_EQ(buf[17] | buf[18] << 8, 0x02 | 0x20 | 0x400);

  const size_t s = vrl::EncodeMessage(vrl::PackShortUpdate(p), buf);
  // Six bytes fewer than the full update: the packed dy (2) and y (4) are left out, so x moves
  // from offset 7 to 5.
  ASSERT_EQ(s, 13u);
  const uint8_t short_head[] = {0x4A, 0x34, 0x12, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(short_head, short_head + 5, buf));
  std::memcpy(&x, buf + 5, 4);
  EXPECT_EQ(x, 100.5f);
  EXPECT_EQ(buf[10], 90);
  EXPECT_EQ(buf[11] | buf[12] << 8, 0x02 | 0x20 | 0x400);
}

}  // namespace
