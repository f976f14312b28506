// The records handed to the plug-in, read back through the public header's
// layouts: every field lands at its offset with the player's or object's
// value.
#include "game/botapi/bot_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bot_fixture.h"

namespace vrltest {
namespace {

// Fills the plug-in's records from game objects with known values, copies the bytes into the
// public structs and compares field by field. The sample values mostly differ from one another, so
// that a field written at a neighbour's offset shows up. Buffers for player records are first
// filled with a pattern, which reveals what the fill left unwritten. These tests use no fixture,
// so the one that registers a player clears the player table itself.
std::string RecordName(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

vrl::Tplayer SamplePlayer(uint8_t control) {
  vrl::Tplayer p;
  p.dead = 1;
  p.control = control;
  p.crouch = 1;
  p.balloon = 1;
  p.flagcarrier = 1;
  // Only three weapons are owned, so the record's flags must come out mixed: rocket, rail and
  // plasma 1, grenade and machine 0.
  p.has_rl = 1;
  p.has_rg = 1;
  p.has_pg = 1;
  p.refire = 13;
  p.weaponchange = 14;
  p.weapon = 6;
  p.nextweapon = 7;
  p.dir = 3;
  p.gauntletframe = 2;
  p.air = 19;
  p.team = 1;
  p.quad = 21;
  p.regen = 22;
  p.battle = 23;
  p.fly = 24;
  p.haste = 25;
  p.invis = 26;
  // The player's ammo counts from 1 to 8 and the record's from 0 to 7, so weapon 1 with 101 rounds
  // must appear in record entry 0.
  for (int w = 1; w <= 8; ++w) p.ammo[w] = static_cast<uint8_t>(100 + w);
  p.x = 40.5;
  p.y = 48.25;
  p.aimx = 56.5;
  p.aimy = 64.75;
  p.fangle = 51;
  p.dx = -1.5;
  p.dy = 2.5;
  // Negative on purpose: an unsigned field or a clamp at 0 would lose it.
  p.health = -7;
  p.armor = 100;
  p.frags = 104;
  // Exactly 30 characters with the colour code, the longest name AddBot keeps, so a cut one
  // character early is noticed.
  p.name = "^1a name of exactly thirty ch.";
  p.model = "dovav+default";
  p.location = "the upper bridge";
  p.dxid = 0xBEEF;
  return p;
}

TEST(BotRecords, PlayerRecordHoldsEveryField) {
  // Both kinds of player are needed, since the bot flag and the handling of the angle depend on
  // control.
  for (uint8_t control : {uint8_t{0}, uint8_t{2}}) {
    const vrl::Tplayer p = SamplePlayer(control);
    alignas(8) uint8_t bytes[vrl::kPlayerRecordSize];
    std::memset(bytes, 0x5A, sizeof(bytes));
    vrl::FillPlayerRecord(p, bytes);
    TBotPlayerRecord r;
    // Copying into a struct avoids reading the byte buffer through a pointer of another type.
    std::memcpy(&r, bytes, sizeof(r));
    EXPECT_EQ(r.dead, 1);
    EXPECT_EQ(r.bot, control == 2 ? 1 : 0);
    // The balloon field arrives under the name typing; a sum of 3 means all three flags, each 0 or
    // 1, are set.
    EXPECT_EQ(r.crouch + r.typing + r.flagcarrier, 3);
    EXPECT_EQ(r.has_rocket, 1);
    EXPECT_EQ(r.has_grenade, 0);
    EXPECT_EQ(r.has_rail, 1);
    EXPECT_EQ(r.has_plasma, 1);
    EXPECT_EQ(r.has_machine, 0);
    EXPECT_EQ(r.refire, p.refire);
    EXPECT_EQ(r.weaponchange, p.weaponchange);
    EXPECT_EQ(r.weapon, p.weapon);
    EXPECT_EQ(r.nextweapon, p.nextweapon);
    EXPECT_EQ(r.dir, p.dir);
    EXPECT_EQ(r.gauntletstate, p.gauntletframe);
    EXPECT_EQ(r.air, p.air);
    EXPECT_EQ(r.team, p.team);
    const uint8_t powerups[] = {r.quad, r.regen, r.battlesuit, r.flight, r.haste, r.invis};
    const uint8_t expected[] = {p.quad, p.regen, p.battle, p.fly, p.haste, p.invis};
    EXPECT_EQ(0, std::memcmp(powerups, expected, 6));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.ammo[i], p.ammo[i + 1]) << i;
    EXPECT_DOUBLE_EQ(r.x, p.x);
    EXPECT_DOUBLE_EQ(r.y, p.y);
    EXPECT_DOUBLE_EQ(r.aimx, p.aimx);
    EXPECT_DOUBLE_EQ(r.aimy, p.aimy);
    EXPECT_DOUBLE_EQ(r.dx, p.dx);
    EXPECT_DOUBLE_EQ(r.dy, p.dy);
    EXPECT_EQ(r.health, p.health);
    EXPECT_EQ(r.armor, p.armor);
    EXPECT_EQ(r.frags, p.frags);
    EXPECT_EQ(RecordName(r.name), p.name.Str());
    EXPECT_EQ(RecordName(r.model), p.model.Str());
    EXPECT_EQ(RecordName(r.location), p.location.Str());
    EXPECT_EQ(r.dxid, p.dxid);
    // The aim in degrees, one more when facing right; left as it was for bots.
    uint64_t untouched;
    std::memset(&untouched, 0x5A, sizeof(untouched));
    // Compared as bytes, because the pattern stands for no meaningful number. For the human, 51 of
    // 255 parts of a circle is 72 degrees, and facing right makes it 73.
    if (control == 2) EXPECT_EQ(0, std::memcmp(&r.angle, &untouched, 8));
    else EXPECT_DOUBLE_EQ(r.angle, 51 * 360.0 / 255 + 1);
  }
}

TEST(BotRecords, AddedPlayerRecordIsZeroButItsIdentity) {
  const vrl::Tplayer p = SamplePlayer(2);
  alignas(8) uint8_t bytes[vrl::kPlayerRecordSize];
  // The pattern makes the zero check below meaningful: the fill has to clear the fields it does
  // not set, not just skip them.
  std::memset(bytes, 0x5A, sizeof(bytes));
  vrl::FillAddedPlayerRecord(p, bytes);
  TBotPlayerRecord r;
  std::memcpy(&r, bytes, sizeof(r));
  EXPECT_EQ(r.bot, 1);
  EXPECT_DOUBLE_EQ(r.x, p.x);
  EXPECT_DOUBLE_EQ(r.aimy, p.aimy);
  EXPECT_EQ(RecordName(r.name), p.name.Str());
  EXPECT_EQ(r.dxid, p.dxid);
  // The fields that may hold something are blanked, so that one comparison with an empty record
  // covers everything else, including fields added later.
  r.bot = 0;
  r.x = r.y = r.aimx = r.aimy = 0;
  std::memset(r.name, 0, sizeof(r.name));
  r.dxid = 0;
  const TBotPlayerRecord zero{};
  EXPECT_EQ(0, std::memcmp(&r, &zero, sizeof(r)));
}

TEST(BotRecords, ObjectRecordHoldsEveryField) {
  // The player table is global, and a player left by an earlier test could still be in it.
  vrl::ResetPlayers();
  vrl::Tplayer owner;
  owner.objname = "player";
  owner.dxid = 321;
  const int slot = vrl::RegisterPlayer(owner);
  vrl::TMonoSprite o;
  o.dead = 1;
  // The eight values from here to param3 run from 11 to 18 in the order of the record's attr
  // array, so one loop can check them all.
  o.traced = 11;
  o.kindflag = 12;
  o.subkind = 13;
  o.fxtimer = 14;
  o.fxtimer2 = 15;
  o.param = 16;
  o.param2 = 17;
  o.param3 = 18;
  o.halfsize = 9;
  // The object holds a handle to its owner, while the record carries the owner's dxid, here 321.
  o.owner = vrl::PlayerHandle::Of(vrl::Player(slot));
  o.age = 44;
  o.counter = -2;
  // Doubles step by 1 from 1.5 here to 9.5 in dy, in the order of the reals array below, so two
  // swapped fields give a wrong step.
  o.x = 1.5;
  o.y = 2.5;
  o.endx = 3.5;
  o.endy = 4.5;
  o.fangle = 5.5;
  o.speed = 6.5;
  o.objname = "a kind name longer than thirty letters";
  o.dxid = 4321;
  o.gravity = 7.5;
  o.dx = 8.5;
  o.dy = 9.5;
  uint8_t bytes[vrl::kObjectRecordSize];
  vrl::FillObjectRecord(o, bytes);
  TBotObjectRecord r;
  std::memcpy(&r, bytes, sizeof(r));
  EXPECT_EQ(r.state, 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.attr[i], 11 + i) << i;
  EXPECT_EQ(r.halfsize, 9);
  EXPECT_EQ(r.owner, 321);
  EXPECT_EQ(r.age, 44);
  // The record's counter is an unsigned 16-bit word, in which -2 reads as 65534.
  EXPECT_EQ(r.counter, 0xFFFE);
  const double reals[] = {r.x, r.y, r.endx, r.endy, r.angle, r.speed, r.gravity, r.dx, r.dy};
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(reals[i], 1.5 + i) << i;
  EXPECT_EQ(RecordName(r.objname), std::string("a kind name longer than thirty letters").substr(0, 30));
  EXPECT_EQ(r.dxid, 4321);
  o.owner = vrl::PlayerHandle{};
  // The same buffer is filled again and still holds 321, so the 0 has to be written, not merely
  // left out.
  vrl::FillObjectRecord(o, bytes);
  std::memcpy(&r, bytes, sizeof(r));
  EXPECT_EQ(r.owner, 0);
  vrl::ResetPlayers();
}

TEST(BotRecords, CellAndSpecialObjectCopies) {
  vrl::TMapCell c;
  c.code = 41;
  c.solid = 1;
  // Too large for 16 bits, so a narrower copy would be noticed.
  c.countdown = 123456;
  c.pointindex = 2;
  c.state = 3;
  c.pickupfx = 25.0;
  c.itemcell = 1;
  c.animphase = 9;
  uint8_t bytes[vrl::kMapCellRecordSize];
  vrl::FillMapCellRecord(c, bytes);
  TBotMapCell r;
  std::memcpy(&r, bytes, sizeof(r));
  EXPECT_EQ(r.code, 41);
  EXPECT_EQ(r.solid, 1);
  EXPECT_EQ(r.countdown, 123456);
  EXPECT_EQ(r.pointindex, 2);
  EXPECT_EQ(r.state, 3);
  EXPECT_DOUBLE_EQ(r.pickupfx, 25.0);
  EXPECT_EQ(r.itemcell, 1);
  EXPECT_EQ(r.animphase, 9);

  vrl::TSpecialObject o;
  o.active = 1;
  o.x = 12;
  o.y = 34;
  // The argument steps by two, 6, 8 and so on up to 20, and these eight words must land in entries
  // 0 to 7 of the record.
  for (int i = 0; i < 8; ++i) o.Word(6 + 2 * i) = static_cast<uint16_t>(1000 + i);
  o.objtype = 8;
  uint8_t special[vrl::kSpecialObjectRecordSize];
  vrl::FillSpecialObjectRecord(o, special);
  TBotSpecialObject s;
  std::memcpy(&s, special, sizeof(s));
  EXPECT_EQ(s.used, 1);
  EXPECT_EQ(s.pos_x, 12);
  EXPECT_EQ(s.pos_y, 34);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s.words[i], 1000 + i) << i;
  EXPECT_EQ(s.type, 8);
}

}  // namespace
}  // namespace vrltest
