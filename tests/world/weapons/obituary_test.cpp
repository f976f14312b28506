/*
 * Checks the death lines printed to the console, reached by two ways that must agree: from the
 * weapon and cause numbers of an event, and from the live object that killed. Both are run over
 * tables in which an empty line means that nothing may be printed. A last test formats straight
 * into a buffer to check long names and cutting.
 */
#include "game/world/weapons/obituaries.h"
#include "tests/world/fixtures/combat_fixture.h"

namespace combattest {
namespace {

// With cause 0 the weapon picks the text and the killer is named. Causes 1 to 7 have texts of
// their own without the killer, and any other number tested prints nothing.
struct EventCase {
  uint8_t weapon;
  uint8_t cause;
  const char* line;  // empty: nothing printed
};

// Victim "V", killer "K".
const EventCase kEventCases[] = {
    {0, 0, "V ^7^nwas pummeled by K"},
    {1, 0, "V ^7^nwas machinegunned by K"},
    {2, 0, "V ^7^nwas gunned down by K"},
    {3, 0, "V ^7^nwas shredded by K^7^n's shrapnel"},
    {4, 0, "V ^7^nate K^7^n's rocket"},
    {5, 0, "V ^7^nwas electrocuted by K"},
    {6, 0, "V ^7^nwas railed by K"},
    {7, 0, "V ^7^nwas melted by K^7^n's plasmagun"},
    {8, 0, "V ^7^nwas blasted by K^7^n's bfg"},
    {9, 0, ""},
    {255, 0, ""},
    {0, 1, "V ^7^nblew himself up."},
    {0, 2, "V ^7^ntripped on his own grenade."},
    {0, 3, "V ^7^ndoes flip in lava."},
    {0, 4, "V ^7^nwas in the wrong place."},
    {0, 5, "V ^7^ndied in pain."},
    {0, 6, "V ^7^nsank like a rock."},
    {0, 7, "V ^7^nmelted him self."},
    {0, 8, ""},
    {4, 200, ""},
};

class ObituaryEvents : public CombatTest, public ::testing::WithParamInterface<EventCase> {};

// LastLine alone could not prove silence, since it may still hold an older line, so the count of
// printed lines is compared before and after.
TEST_P(ObituaryEvents, EveryCauseAndWeapon) {
  const auto& c = GetParam();
  vrl::Tplayer& v = AddPlayer("V", 100, 100, 1);
  const uint64_t before = vrl::ConsoleLinesPrinted();
  vrl::PrintObituaryEvent(v, "K", c.weapon, c.cause);
  if (c.line[0] == '\0') {
    EXPECT_EQ(vrl::ConsoleLinesPrinted(), before);
  } else {
    EXPECT_EQ(vrl::ConsoleLinesPrinted(), before + 1);
    EXPECT_EQ(LastLine(), c.line);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ObituaryEvents, ::testing::ValuesIn(kEventCases));

// For a rocket object the subkind tells the weapon: 0 the rocket, 1 the grenade, 2 the bfg. Mode 0
// is a kill by the owner.
struct ObjectCase {
  const char* kind;
  uint8_t subkind;
  uint8_t mode;
  const char* line;
};

// In mode 1 the object chooses the text: a rocket with subkind 1 gives the grenade line, subkinds
// 0 and 2 share one line, and plasma has its own. Modes 3 to 6 match the event causes of the same
// number, but mode 2 prints nothing here although event cause 2 has a text.
const ObjectCase kObjectCases[] = {
    {"gauntlet", 0, 0, "V ^7^nwas pummeled by K"},
    {"machine", 0, 0, "V ^7^nwas machinegunned by K"},
    {"shotgun", 0, 0, "V ^7^nwas gunned down by K"},
    {"rocket", 1, 0, "V ^7^nwas shredded by K^7^n's shrapnel"},
    {"rocket", 0, 0, "V ^7^nate K^7^n's rocket"},
    {"shaft", 0, 0, "V ^7^nwas electrocuted by K"},
    {"shaft2", 0, 0, "V ^7^nwas electrocuted by K"},
    {"rail", 0, 0, "V ^7^nwas railed by K"},
    {"plasma", 0, 0, "V ^7^nwas melted by K^7^n's plasmagun"},
    {"rocket", 2, 0, "V ^7^nwas blasted by K^7^n's bfg"},
    {"corpse", 0, 0, ""},
    {"rocket", 2, 1, "V ^7^nblew himself up."},
    {"rocket", 0, 1, "V ^7^nblew himself up."},
    {"rocket", 1, 1, "V ^7^ntripped on his own grenade."},
    {"plasma", 0, 1, "V ^7^nmelted him self."},
    {"blood", 0, 3, "V ^7^ndoes flip in lava."},
    {"blood", 0, 4, "V ^7^nwas in the wrong place."},
    {"blood", 0, 5, "V ^7^ndied in pain."},
    {"blood", 0, 6, "V ^7^nsank like a rock."},
    {"blood", 0, 2, ""},
};

class ObituaryObjects : public CombatTest, public ::testing::WithParamInterface<ObjectCase> {};

TEST_P(ObituaryObjects, FromLiveObjects) {
  const auto& c = GetParam();
  vrl::Tplayer& v = AddPlayer("V", 100, 100, 1);
  vrl::Tplayer& k = AddPlayer("K", 200, 100, 2);
  // The killer's name is not passed in; it is found through the owner of the object.
  vrl::TMonoSprite& o = Shot(c.kind, &k, 0, 0, c.subkind);
  const uint64_t before = vrl::ConsoleLinesPrinted();
  vrl::PrintObituary(v, o, c.mode);
  if (c.line[0] == '\0') {
    EXPECT_EQ(vrl::ConsoleLinesPrinted(), before) << c.kind;
  } else {
    EXPECT_EQ(LastLine(), c.line) << c.kind;
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ObituaryObjects, ::testing::ValuesIn(kObjectCases));

TEST_F(CombatTest, ObituaryKeepsFullThirtyCharacterNames) {
  const std::string v(30, 'v'), k(30, 'k');
  char line[256];
  const size_t n = vrl::FormatObituary(line, sizeof line, v, k, 8, 0);
  EXPECT_EQ(std::string(line, n), v + " ^7^nwas blasted by " + k + "^7^n's bfg");
  // A short buffer is cut, never overrun.
  char small[8];
  // The result is the number of characters written, not the length the full text would have had: 8
  // bytes hold 7 letters and the closing zero.
  EXPECT_EQ(vrl::FormatObituary(small, sizeof small, v, k, 8, 0), 7u);
  EXPECT_EQ(std::string(small), "vvvvvvv");
}

}  // namespace
}  // namespace combattest
