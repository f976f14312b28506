// Jump pads, lava and death areas acting on a player.
#include "game/world/steps/cell_effects.h"

#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/items/item_pickup.h"
#include "game/world/players/player_physics.h"
#include "tests/world/fixtures/item_fixture.h"

namespace itemtest {
namespace {

using vrl::Tplayer;

// The walker's position comes out as x = 176 and y = 97, the two words the demo record of a jump
// pad is checked against.
class CellEffectsTest : public ItemTest {
 protected:
  // A player standing with its feet in cell (5, 7); (5, 6) is its jump-pad
  // cell and its centre row.
  static Tplayer& Walker() { return AddPlayer("p", 5 * 32 + 16, 7 * 16 - 15, 3); }
};

TEST_F(CellEffectsTest, JumpPadsThrowThePlayerUp) {
  const struct {
    uint8_t code;
    double dy;
  } pads[] = {{vrl::BRICK_JUMPPAD, -4.0}, {vrl::BRICK_STRONG_JUMPPAD, -6.0}};
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Rec().recording = true;
  for (const auto& pad : pads) {
    // Players and records start afresh for each pad, so the counts below are for a single launch.
    // The new Recorded also drops the recording flag, which is why it is set again.
    vrl::ResetPlayers();
    Rec() = Recorded{};
    Rec().recording = true;
    SetCell(5, 6, pad.code);
    Tplayer& p = Walker();
    p.dx = 1.5;
    p.dxid = 0x0102;
    vrl::ApplyCellEffects(p);
    EXPECT_EQ(p.dy, pad.dy);
    EXPECT_EQ(p.dx, 1.5);
    EXPECT_EQ(CountSound(vrl::SND_JUMPPAD), 1);
    ASSERT_EQ(Rec().to_all.size(), 1u);
    // The id 0x0102 goes out low byte first.
    EXPECT_EQ(Rec().to_all[0].data, (std::vector<uint8_t>{0x2F, 2, 0x02, 0x01}));
    ASSERT_EQ(Rec().records.size(), 1u);
    EXPECT_EQ(Rec().records[0].kind, vrl::DDEMO_JUMPPAD);
    EXPECT_EQ(Word(Rec().records[0].data, 0), 176);
    EXPECT_EQ(Word(Rec().records[0].data, 2), 97);
    // Still on the pad and already rising: the speed is set again, silently.
    vrl::ApplyCellEffects(p);
    EXPECT_EQ(p.dy, pad.dy);
    EXPECT_EQ(CountSound(vrl::SND_JUMPPAD), 1);
  }
}

TEST_F(CellEffectsTest, AJumpPadUnderACeilingLaunchesSilently) {
  SetCell(5, 6, vrl::BRICK_JUMPPAD);
  SetCell(5, 3, 54, 1);
  Tplayer& p = Walker();
  p.y = 88;  // head against the wall above, the pad still under the feet
  // Guards the set-up: the launch is silent only because the head touches the wall, so the test
  // would prove nothing if this position missed it.
  ASSERT_TRUE(vrl::PlayerHitCeiling(p));
  vrl::ApplyCellEffects(p);
  EXPECT_EQ(p.dy, -4.0);
  EXPECT_EQ(CountSound(vrl::SND_JUMPPAD), 0);
}

TEST_F(CellEffectsTest, LavaBurnsOncePerPauseAndShieldsTheOtherRows) {
  SetCell(5, 7, vrl::BRICK_LAVA);
  SetCell(5, 4, vrl::BRICK_DEATH_AREA);
  Tplayer& p = Walker();
  // A running pause holds the lava back, yet the lava still ends the check of the other rows, so
  // the death area at the head does not act.
  p.lavatimer = 3;
  vrl::ApplyCellEffects(p);
  EXPECT_EQ(p.health, 100);  // neither the lava nor the death area in the head row
  p.lavatimer = 0;
  // With the death area gone, the health lost below can only come from the lava.
  SetCell(5, 4, 0);
  Rec().recording = true;
  vrl::ApplyCellEffects(p);
  // The burn varies between 12 and 17 points, so the test checks a range.
  EXPECT_GE(p.health, 100 - 17);
  EXPECT_LE(p.health, 100 - 12);
  EXPECT_EQ(p.lavatimer, 8);
  EXPECT_EQ(CountSound(vrl::SND_LAVA), 1);
  EXPECT_EQ(All(Rec().records, vrl::DDEMO_LAVA).size(), 1u);
}

TEST_F(CellEffectsTest, LavaKillsWithItsObituary) {
  SetCell(5, 7, vrl::BRICK_LAVA);
  Tplayer& p = Walker();
  // The pause is counted down by hand, as only the cell step runs here. A burn falls on every
  // eighth frame; even at 12 points each, the ninth, in frame 64, takes the last of 100 health,
  // well inside the limit.
  for (int frame = 0; frame < 100 && p.health > 0; ++frame) {
    vrl::ApplyCellEffects(p);
    if (p.lavatimer > 0) --p.lavatimer;
  }
  EXPECT_LT(p.health, 1);
  EXPECT_EQ(vrl::StripColorCodes(LastLine()), "p does flip in lava.");
}

TEST_F(CellEffectsTest, ADeathAreaKills) {
  SetCell(5, 6, vrl::BRICK_DEATH_AREA);
  Tplayer& p = Walker();
  // Even 200 armor does not save the player.
  p.armor = 200;
  vrl::ApplyCellEffects(p);
  EXPECT_LT(p.health, 1);
  EXPECT_EQ(vrl::StripColorCodes(LastLine()), "p was in the wrong place.");
}

// The pad and the lava both touch the player, so one call shows the two decisions side by side. A
// launch belongs to the program that owns the player, while damage is dealt by the server or a
// local game: a server burns a remote player but does not launch it, and a client does the reverse
// for its own.
TEST_F(CellEffectsTest, RolesDecideWhoActs) {
  struct Case {
    const char* what;
    vrl::NetRole role;
    uint8_t remote;
    bool launched, burnt;
  } cases[] = {
      {"local game", vrl::NetRole::kLocal, 0, true, true},
      {"server, own player", vrl::NetRole::kServer, 0, true, true},
      {"server, remote player", vrl::NetRole::kServer, 1, false, true},
      {"client", vrl::NetRole::kClient, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrl::ResetPlayers();
    vrl::SetNetworkRole(c.role);
    SetCell(5, 6, vrl::BRICK_JUMPPAD);
    SetCell(5, 7, vrl::BRICK_LAVA);
    Tplayer& p = Walker();
    p.remote = c.remote;
    vrl::ApplyCellEffects(p);
    EXPECT_EQ(p.dy == -4.0, c.launched);
    EXPECT_EQ(p.health < 100, c.burnt);
  }
  // Nothing during playback or for a dead player.
  vrl::ResetPlayers();
  vrl::SetNetworkRole(vrl::NetRole::kLocal);
  // The pad and lava cells from the loop are still in the grid, and in a local game both would
  // act. Unchanged health and speed therefore show that death and playback each stop the step.
  Tplayer& p = Walker();
  p.dead = 1;
  vrl::ApplyCellEffects(p);
  // Alive again, so that playback alone has to hold the second call back.
  p.dead = 0;
  vrl::Match().DemoPlaying = 1;
  vrl::ApplyCellEffects(p);
  EXPECT_EQ(p.health, 100);
  EXPECT_EQ(p.dy, 0.0);
}

}  // namespace
}  // namespace itemtest
