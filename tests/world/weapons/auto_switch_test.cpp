// The automatic weapon switch when a weapon runs dry: the choice by the
// fixed order and the player's setting, and who is left alone.
#include "game/world/weapons/auto_switch.h"

#include "game/world/ports/player_io.h"
#include "tests/world/fixtures/combat_fixture.h"

namespace combattest {
namespace {

using vrl::Tplayer;

class AutoSwitchTest : public CombatTest {
 protected:
  // A local first player holding exactly the weapons given, 5 rounds each.
  static Tplayer& Holder(std::initializer_list<uint8_t> weapons) {
    Tplayer& p = AddPlayer("holder", 300, 100, 9);
    // Control 0 is the first local player, who is served by weaponswitch_on_end and
    // WeaponBarTime1; tests about the second player or a bot overwrite it with 1 or 2.
    p.control = 0;
    for (uint8_t w : weapons) {
      // Indexed by weapon number, 1 to 8. Entry 0, the gauntlet, has no owned flag and is null, so
      // 0 must not stand in the list: the write below would go through a null pointer.
      uint8_t* owned[] = {nullptr,   &p.has_mg, &p.has_sg, &p.has_gl, &p.has_rl,
                          &p.has_sh, &p.has_rg, &p.has_pg, &p.has_bfg};
      *owned[w] = 1;
      p.ammo[w] = 5;
    }
    return p;
  }
};

TEST_F(AutoSwitchTest, ChoiceFollowsTheOrderAndTheSetting) {
  using namespace vrl;
  const struct {
    const char* what;
    std::initializer_list<uint8_t> weapons;
    uint8_t setting;
    uint8_t chosen;
  } cases[] = {
      {"rocket and machine gun, no explosives", {WPN_ROCKET, WPN_MACHINEGUN}, 1, WPN_MACHINEGUN},
      {"rocket and machine gun, explosives allowed", {WPN_ROCKET, WPN_MACHINEGUN}, 2, WPN_ROCKET},
      {"everything, no explosives", {1, 2, 3, 4, 5, 6, 7, 8}, 1, WPN_PLASMA},
      {"everything, explosives allowed", {1, 2, 3, 4, 5, 6, 7, 8}, 2, WPN_BFG},
      {"shaft before railgun", {WPN_RAILGUN, WPN_SHAFT}, 1, WPN_SHAFT},
      {"shotgun before grenades", {WPN_GRENADE, WPN_SHOTGUN}, 2, WPN_SHOTGUN},
      {"only explosives, none allowed", {WPN_GRENADE, WPN_BFG}, 1, WPN_GAUNTLET},
      {"nothing left", {}, 2, WPN_GAUNTLET},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vrl::ResetPlayers();
    Tplayer& p = Holder(c.weapons);
    EXPECT_EQ(vrl::AutoSwitchChoice(p, c.setting), c.chosen);
    vrl::Vars().weaponswitch_on_end = c.setting;
    p.weaponchange = 0;
    // This is shared frame state, not part of the player: without the zero, a value left by the
    // previous case would satisfy the check below.
    vrl::ControlFrame().WeaponBarTime1 = 0;
    vrl::AutoSwitchWeapon(p);
    EXPECT_EQ(p.nextweapon, c.chosen);
    EXPECT_EQ(p.weaponchange, 10);
    EXPECT_EQ(vrl::ControlFrame().WeaponBarTime1, vrl::Vars().weapbartime);
  }
}

TEST_F(AutoSwitchTest, OwnedWeaponWithoutAmmunitionIsSkipped) {
  Tplayer& p = Holder({vrl::WPN_PLASMA, vrl::WPN_SHOTGUN});
  // With rounds the plasma gun would win under setting 1, as in the table above; without them the
  // choice falls to the shotgun and its 5 rounds.
  p.ammo[vrl::WPN_PLASMA] = 0;
  EXPECT_EQ(vrl::AutoSwitchChoice(p, 1), vrl::WPN_SHOTGUN);
}

TEST_F(AutoSwitchTest, LeavesAloneWhoMustNotSwitch) {
  const struct {
    const char* what;
    void (*arrange)(Tplayer&);
  } cases[] = {
      {"remote player", [](Tplayer& p) { p.remote = 1; }},
      {"dead player", [](Tplayer& p) { p.health = 0; }},
      {"demo playback", [](Tplayer&) { vrl::Match().DemoPlaying = 1; }},
      {"first player's switch off", [](Tplayer&) { vrl::Vars().weaponswitch_on_end = 0; }},
      {"second player's switch off",
       [](Tplayer& p) {
         p.control = 1;
         vrl::Vars().p2weaponswitch_on_end = 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vrl::ResetPlayers();
    // Some cases below change these globals; setting them again keeps one case from blocking the
    // switch in the next.
    vrl::Match().DemoPlaying = 0;
    vrl::Vars().weaponswitch_on_end = 1;
    vrl::Vars().p2weaponswitch_on_end = 1;
    Tplayer& p = Holder({vrl::WPN_SHOTGUN});
    // The holder does not own this weapon. A switch that did run would set the shotgun, so finding
    // the rocket launcher afterwards proves that none took place.
    p.nextweapon = vrl::WPN_ROCKET;
    c.arrange(p);
    vrl::AutoSwitchWeapon(p);
    EXPECT_EQ(p.nextweapon, vrl::WPN_ROCKET);
    EXPECT_EQ(p.weaponchange, 0);
  }
  vrl::Match().DemoPlaying = 0;
}

// The second local player uses its own setting and weapon bar; a bot never
// gets explosives.
TEST_F(AutoSwitchTest, SecondPlayerAndBotsUseTheirOwnRules) {
  // Unequal settings show which one was read: 1 would give the machine gun, 2 gives the rocket
  // launcher.
  vrl::Vars().weaponswitch_on_end = 1;
  vrl::Vars().p2weaponswitch_on_end = 2;
  Tplayer& p = Holder({vrl::WPN_ROCKET, vrl::WPN_MACHINEGUN});
  p.control = 1;
  vrl::AutoSwitchWeapon(p);
  EXPECT_EQ(p.nextweapon, vrl::WPN_ROCKET);
  EXPECT_EQ(vrl::ControlFrame().WeaponBarTime2, vrl::Vars().p2weapbartime);
  // Now both settings are 2, which would allow the rocket launcher, and nextweapon still holds it
  // from the step before; the machine gun can come only from the bot rule.
  p.control = 2;
  vrl::Vars().weaponswitch_on_end = 2;
  vrl::AutoSwitchWeapon(p);
  EXPECT_EQ(p.nextweapon, vrl::WPN_MACHINEGUN);
}

}  // namespace
}  // namespace combattest
