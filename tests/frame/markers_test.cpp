// Player markers and local indicators: which labels, colours and glows are
// chosen, breath counters, balloons, crosshairs and the breath bar on the
// soft back end.
#include "game/frame/color_text.h"
#include "game/frame/hud.h"
#include "game/frame/player_markers.h"
#include "tests/frame/hud_fixture.h"

namespace vrltest {
namespace {

// Checks the choices behind the player markers and the local player's indicators, first as tables
// and then by drawing. Drawing calls also move state on: DrawPlayerLabels renews the balloon flag
// after it has drawn, and DrawStatusBars moves the panel edges, the weapon bar time, the flash
// counter and the air by one frame. Tests therefore set such values one frame early or draw twice.
// Pixel probes need the soft back end; other tests read the count of textured shapes.
class Markers : public HudTest {
 protected:
  static vrl::Tplayer* Add(uint8_t control, uint8_t remote = 0, double x = 100, double y = 100) {
    vrl::Tplayer t;
    t.control = control;
    t.remote = remote;
    t.x = x;
    t.y = y;
    t.health = 100;
    t.name = "tester";
    t.air = 250;
    const int slot = vrl::RegisterPlayer(t);
    return vrl::Player(slot);
  }
};

TEST_F(Markers, NameLabelRules) {
  const struct {
    uint8_t shownick, control, remote, invis, demo;
    int32_t health;
    bool drawn;
  } cases[] = {
      {0, 0, 0, 0, 0, 100, false},  // labels off
      {1, 0, 0, 0, 0, 100, true},   {1, 2, 0, 0, 0, 100, true},
      {1, 255, 1, 0, 0, 100, true}, {2, 0, 0, 0, 0, 100, false},  // the human here carries none
      {2, 1, 0, 0, 0, 100, false},  {2, 2, 0, 0, 0, 100, true},
      {2, 255, 1, 0, 0, 100, true}, {1, 2, 0, 5, 0, 100, false},  // invisible bot in a live game
      {1, 2, 0, 5, 1, 100, true},                                 // ... has a label in a demo
      {1, 0, 0, 5, 0, 100, true},                                 // an invisible local human sees its own
      {1, 0, 0, 0, 0, -39, true},   {1, 0, 0, 0, 0, -40, false},  // gibbed
  };
  // Setting 1 labels humans, bots and remote players alike, while 2 leaves out control 0 and 1
  // when steered here. Being invisible hides a bot's label in play but not in a demo. The health
  // limit lies between -39, still labelled, and -40.
  for (const auto& c : cases) {
    vrl::Vars().shownick = c.shownick;
    vrl::Match().DemoPlaying = c.demo;
    vrl::Tplayer p;
    p.control = c.control;
    p.remote = c.remote;
    p.invis = c.invis;
    p.health = c.health;
    EXPECT_EQ(vrl::NameLabelDrawn(p), c.drawn)
        << int{c.shownick} << " " << int{c.control} << " " << int{c.invis} << " " << c.health;
  }
}

TEST_F(Markers, CrosshairColours) {
  const struct {
    int index;
    bool drawn;
    uint32_t word;
  } cases[] = {{0, false, 0},          {1, true, 0xFF0000FFu}, {3, true, 0xFF00FFFFu}, {7, true, 0xFFFFFFFFu},
               {8, true, 0xFF000000u}, {9, false, 0},          {-1, false, 0}};
  for (const auto& c : cases) {
    uint32_t word = 0;
    EXPECT_EQ(vrl::CrosshairColour(c.index, word), c.drawn) << c.index;
    if (c.drawn) {
      EXPECT_EQ(word, c.word) << c.index;
    }
  }
}

TEST_F(Markers, QuadGlowColourByTeamAndSkinSwap) {
  const struct {
    uint8_t gametype, swap, team;
    uint32_t colour;
  } cases[] = {{vrl::GT_DEATHMATCH, 0, 1, 0x55FFFF00u},
               {vrl::GT_TEAMPLAY, 0, 1, 0x880000FFu},
               {vrl::GT_TEAMPLAY, 0, 0, 0x55FFFF00u},
               {vrl::GT_CTF, 1, 0, 0x880000FFu},
               {vrl::GT_CTF, 1, 1, 0x55FFFF00u}};
  for (const auto& c : cases) {
    vrl::Vars().gametype = c.gametype;
    vrl::Vars().cg_swapskins = c.swap;
    vrl::Tplayer p;
    p.team = c.team;
    // In deathmatch the team is ignored, so team 1 gets the colour that team 0 has in team play.
    // cg_swapskins exchanges the two: with it, team 0 in CTF gets 0x880000FF.
    EXPECT_EQ(vrl::QuadGlowColour(p), c.colour) << int{c.gametype} << " " << int{c.swap} << " " << int{c.team};
  }
}

TEST_F(Markers, GlowsDrawnOnlyForLivingQuadPlayersAndTheMoon) {
  vrl::Tplayer* a = Add(0);
  a->quad = 10;
  vrl::Tplayer* b = Add(2);
  b->quad = 10;
  b->dead = 1;
  vrl::DrawPlayerGlows();
  EXPECT_EQ(Textured(), 1u);
  vrl::Vars().r_fx_quad = 0;
  vrl::MatchFlow().FunModes.moon = 1;
  vrl::DrawPlayerGlows();
  // The count runs on from the first call: one quad glow from before plus one for the moon mode,
  // as r_fx_quad is now off. The dead player adds nothing either time.
  EXPECT_EQ(Textured(), 2u);
}

TEST_F(Markers, BreathUnderWaterAndTheCrouchingHead) {
  MakeGrid(10, 10, {});
  for (int x = 0; x < 10; ++x) vrl::Grid().MapCells[x][3].code = 32;  // water: y 48..63
  vrl::Tplayer p;
  p.x = 100;
  p.y = 75;  // head at 55 in the water, upper body at 67 above none
  p.air = 250;
  p.crouch = 1;
  vrl::BreathTick(p);
  EXPECT_EQ(p.air, 250) << "crouching: the head counts as out";
  p.crouch = 0;
  vrl::BreathTick(p);
  EXPECT_EQ(p.air, 249);
  // Air loses 1 a tick under water and stops at 0.
  p.air = 0;
  vrl::BreathTick(p);
  EXPECT_EQ(p.air, 0);
  p.y = 200;
  vrl::BreathTick(p);
  EXPECT_EQ(p.air, 250) << "refilled as soon as the head is out";
}

TEST_F(Markers, ConsoleOpenShowsTheBalloonOverLocalHumansFromTheNextFrame) {
  vrl::Tplayer* human = Add(0);
  vrl::Tplayer* bot = Add(2);
  vrl::Tplayer* remote = Add(255, 1);
  bot->balloon = 0;
  remote->balloon = 1;
  // Dead players hold no weapon, so only the marker icons are drawn.
  human->dead = bot->dead = remote->dead = 1;
  vrl::Frame().ConsoleOpen = 1;
  vrl::DrawPlayerLabels();
  // Drawing comes before the flag is renewed, so the human's balloon is set during this call but
  // not yet drawn by it.
  EXPECT_EQ(Textured(), 1u) << "only the remote player's balloon this frame";
  EXPECT_EQ(human->balloon, 1);
  EXPECT_EQ(bot->balloon, 0);
  EXPECT_EQ(remote->balloon, 1);
  vrl::Frame().ConsoleOpen = 0;
  vrl::Frame().ChatOpen = 1;
  // The players are made anew here, so the old pointers are given up and human is fetched again.
  vrl::ResetPlayers();
  human = Add(0);
  vrl::DrawPlayerLabels();
  EXPECT_EQ(human->balloon, 1);
  vrl::Frame().ChatOpen = 0;
  vrl::DrawPlayerLabels();
  EXPECT_EQ(human->balloon, 0);
}

TEST_F(Markers, PanelEdgesApproachByAThird) {
  const struct {
    double current, target;
    uint16_t next;
  } cases[] = {{0, 400, 133}, {133, 400, 222}, {399, 400, 400}, {400, 400, 400}, {640, 400, 560}, {402, 400, 400}};
  // A step covers a third of the way left: 0 + 400 / 3 = 133, then 133 + 267 / 3 = 222. Close to
  // the target it jumps there, since a third of the way from 402 would stop at 401, not 400.
  for (const auto& c : cases) EXPECT_EQ(vrl::ApproachEdge(3, c.current, c.target), c.next) << c.current;
  Add(0);
  vrl::Hud().ShowStats = 1;
  vrl::Hud().StatsSlideX = 640;
  vrl::Hud().StatsSlide2X = 0;
  vrl::DrawStatusBars();
  // 640 has moved a third of the way to 400, and 0 a third of the way to 240, so both edges have
  // gone 80 pixels.
  EXPECT_EQ(vrl::Hud().StatsSlideX, 560);
  EXPECT_EQ(vrl::Hud().StatsSlide2X, 80);
}

TEST_F(Markers, StatusBarCountsDownTheWeaponBarAndRunsTheFlash) {
  Add(0);
  vrl::ControlFrame().WeaponBarTime1 = 2;
  vrl::Hud().BarFlash1 = 14;
  vrl::DrawStatusBars();
  EXPECT_EQ(vrl::ControlFrame().WeaponBarTime1, 1);
  EXPECT_EQ(vrl::Hud().BarFlash1, 15);
  vrl::DrawStatusBars();
  EXPECT_EQ(vrl::Hud().BarFlash1, 0);
  EXPECT_EQ(vrl::ControlFrame().WeaponBarTime1, 0);
}

TEST_F(Markers, CrosshairOfEveryTypeAtTheAimPoint) {
  StartGraph(vrl::VideoBackend::Soft, 64, 48);
  std::vector<uint32_t> colours;
  // Red runs from 20 to 220 in steps of 25, so each of the nine patterns can be told by its pixel.
  // Crosshair colour 7 is white and leaves it unchanged.
  for (int t = 0; t < 9; ++t) colours.push_back(0xFF000000u | (static_cast<uint32_t>(20 + 25 * t) << 16) | 0x40);
  MakeImage(vrl::IMG_CROSSHAIR, 8, 8, 9, colours);
  vrl::Tplayer* p = Add(0);
  p->aimx = 30;
  p->aimy = 20;
  vrl::Vars().crosscolor = 7;
  auto& g = vrl::Frame().PowerGraph;
  for (int type = 1; type <= 9; ++type) {
    vrl::Vars().crosstype = static_cast<uint8_t>(type);
    g.Clear(0xFF000000u);
    vrl::DrawCrosshairs();
    EXPECT_EQ(Pixel(30, 20), colours[static_cast<size_t>(type - 1)] & 0xFFFFFF) << type;
    EXPECT_EQ(Pixel(20, 20), 0u);
  }
  vrl::Vars().crosstype = 0;
  // From here the count covers three calls, which must draw nothing for three reasons: type 0,
  // colour 0 and demo playback.
  g.ResetCounts();
  vrl::DrawCrosshairs();
  vrl::Vars().crosstype = 1;
  vrl::Vars().crosscolor = 0;
  vrl::DrawCrosshairs();
  vrl::Vars().crosscolor = 7;
  vrl::Match().DemoPlaying = 1;
  vrl::DrawCrosshairs();
  EXPECT_EQ(Textured(), 0u);
}

TEST_F(Markers, BreathBarAtFullAirIs25PixelsWideEndingAt603) {
  StartGraph(vrl::VideoBackend::Soft, 640, 480);
  MakeGrid(30, 40, {});
  for (int x = 0; x < 30; ++x) vrl::Grid().MapCells[x][3].code = 32;
  vrl::Vars().ch_hudvisible = 2;  // no status bar picture under it
  vrl::Tplayer* p = Add(0, 0, 100, 75);
  p->air = 251;  // one frame under water leaves 250
  auto& g = vrl::Frame().PowerGraph;
  g.Clear(0xFF000000u);
  vrl::DrawStatusBars();
  ASSERT_EQ(p->air, 250);
  // 250 units of air give 25 pixels: the bar covers 578 to 602, and its neighbours 577 and 603
  // stay black.
  const int y = vrl::ScaleY(427 + 33) + 2;
  EXPECT_EQ(Pixel(578, y), 0x0000FFu);
  EXPECT_EQ(Pixel(602, y), 0x0000FFu);
  EXPECT_EQ(Pixel(577, y), 0u);
  EXPECT_EQ(Pixel(603, y), 0u);
}

}  // namespace
}  // namespace vrltest
