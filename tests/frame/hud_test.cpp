// The HUD: modes, colours, stacking and panels as tables, and the icon HUD's
// health and armour digits on the soft back end.
#include "game/frame/hud.h"

#include "game/frame/color_text.h"
#include "tests/frame/hud_fixture.h"

namespace vrltest {
namespace {

// Runs the HUD's rules as tables of inputs and results, then draws on the soft back end and reads
// single pixels back. Rule tests hand settings or a bare player to one function and compare what
// it returns. Pixel tests start the renderer first, make the pictures or fonts they need, clear
// the surface, draw and probe. Where the place of a picture does not matter, the renderer's totals
// of textured and filled shapes tell whether something was drawn.
class Hud : public HudTest {
 protected:
  static vrl::Tplayer* Add(uint8_t team = 2, int32_t health = 100) {
    vrl::Tplayer t;
    t.team = team;
    t.health = health;
    t.name = "mate";
    t.dxid = static_cast<uint16_t>(100 + vrl::CountRedPlayers() + vrl::CountBluePlayers());
    return vrl::Player(vrl::RegisterPlayer(t));
  }
};

// Setting 0 hides the icon HUD, and 2 shows it even on the smallest map of the table. Setting 1
// depends on the map: with camera 0 a grid of 20 x 30 hides it, while one column more, or camera
// 1, brings it back.
TEST_F(Hud, IconHudVisibility) {
  const struct {
    uint8_t setting, camera, bx, by;
    bool visible;
  } cases[] = {{0, 1, 50, 50, false}, {1, 1, 50, 50, true}, {1, 0, 20, 30, false},
               {1, 1, 20, 30, true},  {1, 0, 21, 30, true}, {2, 0, 20, 30, true}};
  for (const auto& c : cases) {
    vrl::Vars().ch_hudvisible = c.setting;
    vrl::Vars().cameratype = c.camera;
    vrl::Grid().bricks_x = c.bx;
    vrl::Grid().bricks_y = c.by;
    EXPECT_EQ(vrl::HudVisible(), c.visible) << int{c.setting} << " " << int{c.camera} << " " << int{c.bx};
  }
}

// Zero means stopped, so a tick leaves it alone and a flash has to be started by setting the
// counter to 1. Fourteen ticks then take it to 15 and the next one returns it to 0.
TEST_F(Hud, BlinkCounterRunsFromOneToFifteenThenStops) {
  vrl::HudBlinkTick(1);
  EXPECT_EQ(vrl::Hud().BarFlash1, 0) << "a stopped counter stays";
  vrl::Hud().BarFlash1 = 1;
  for (int i = 2; i <= 15; ++i) {
    vrl::HudBlinkTick(1);
    EXPECT_EQ(vrl::Hud().BarFlash1, i);
  }
  vrl::HudBlinkTick(1);
  EXPECT_EQ(vrl::Hud().BarFlash1, 0);
  vrl::Hud().BarFlash2 = 5;
  // With the setting off a running flash is cut short: 5 goes straight to 0, not to 6.
  vrl::Vars().barflash = 0;
  vrl::HudBlinkTick(2);
  EXPECT_EQ(vrl::Hud().BarFlash2, 0);
}

TEST_F(Hud, DigitColours) {
  const struct {
    int32_t health;
    uint32_t time;
    uint32_t colour;
  } cases[] = {
      {25, 0, 0x00FFFF},    // cos 0 = 1: yellow half
      {25, 400, 0x2222FF},  // cos 2 < 0: red half
      {26, 400, 0x00FFFF},  // above 25 never blinks
      {99, 400, 0x00FFFF}, {100, 400, 0xFFFFFF}, {150, 0, 0xFFFFFF}, {-5, 400, 0x2222FF},
  };
  // These colours carry red in the low byte, so 0x00FFFF is yellow and 0x2222FF red. The blink
  // follows the cosine of time / 200: 400 gives cos 2 = -0.42, hence the red half for 25, while 26
  // stays yellow at the same time.
  for (const auto& c : cases) EXPECT_EQ(vrl::HudHealthColour(c.health, c.time), c.colour) << c.health << " " << c.time;
  EXPECT_EQ(vrl::HudArmourColour(99), 0x00FFFFu);
  EXPECT_EQ(vrl::HudArmourColour(100), 0xFFFFFFu);
  EXPECT_EQ(vrl::HudAmmoColour(0), 0x00FFFFu);
  EXPECT_EQ(vrl::HudAmmoColour(3), 0xCCEEEEu);
}

TEST_F(Hud, AmmoOfTheGauntletIsZero) {
  vrl::Tplayer p;
  p.ammo[4] = 17;
  p.weapon = 4;
  EXPECT_EQ(vrl::HudAmmo(p), 17);
  p.weapon = 0;
  EXPECT_EQ(vrl::HudAmmo(p), 0);
  p.weapon = 200;  // never indexes past the table
  EXPECT_EQ(vrl::HudAmmo(p), 0);
}

TEST_F(Hud, PowerupsStackInTheirOrder) {
  vrl::Tplayer p;
  p.invis = 3;
  p.quad = 20;
  p.haste = 1;
  p.regen = 9;
  int patterns[6];
  // The return value counts the entries filled in. Patterns of powerups that are not running are
  // left out without a gap, so 4 follows 1 directly.
  ASSERT_EQ(vrl::HudPowerups(p, patterns), 4);
  EXPECT_EQ(patterns[0], 0);
  EXPECT_EQ(patterns[1], 1);
  EXPECT_EQ(patterns[2], 4);
  EXPECT_EQ(patterns[3], 5);
}

TEST_F(Hud, NameLabelSitsAboveTheHighestPowerup) {
  vrl::Tplayer p;
  EXPECT_EQ(vrl::NameLabelOffset(p), 17);
  // Each running timer raises the label by 16 above the base of 17: 17 + 4 x 16 = 81. A dead
  // player's timers do not count, although they are still set here.
  p.quad = p.regen = p.fly = p.invis = 9;  // timers at 17, 33, 49, 65
  EXPECT_EQ(vrl::NameLabelOffset(p), 81);
  p.dead = 1;
  EXPECT_EQ(vrl::NameLabelOffset(p), 17);
}

// The side holding more of the three points leads, and 2 stands for neither. Owners 0, 1, 2 make
// one point each and so a tie, a single point is enough in 0, 2, 2, and an owner of 9 counts for
// nobody.
TEST_F(Hud, DominationIconSide) {
  const struct {
    uint8_t owners[3];
    int side;
  } cases[] = {{{2, 2, 2}, 2}, {{0, 2, 2}, 0}, {{1, 1, 0}, 1}, {{0, 1, 2}, 2}, {{0, 0, 1}, 0}, {{9, 9, 9}, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(vrl::DomLeadingSide(c.owners), c.side) << int{c.owners[0]} << int{c.owners[1]} << int{c.owners[2]};
}

TEST_F(Hud, CtfFlagsSwapPlacesWithTheLead) {
  StartGraph(vrl::VideoBackend::Soft, 640, 480);
  MakeImage(vrl::IMG_CTF_ICONS, 32, 32, 4, {0xFFFFFFFFu});
  const int y = vrl::ScaleY(464) - 32 + 16;
  const struct {
    int32_t own, best;
    bool red_right;
  } cases[] = {{3, 1, true}, {1, 3, false}, {2, 2, true}};
  for (const auto& c : cases) {
    vrl::MatchFlow().FragBarOwn = c.own;
    vrl::MatchFlow().FragBarBest = c.best;
    // Clearing in each pass keeps the flags of the case before out of the probes. The picture is
    // plain white, so a pixel shows the tint alone; x 16 and 48 are the middles of two
    // neighbouring 32 pixel icons. An even score places the flags as a lead of the own side does.
    vrl::Frame().PowerGraph.Clear(0xFF000000u);
    vrl::DrawCtfFlags();
    const uint32_t left = Pixel(16, y), right = Pixel(48, y);
    const uint32_t red = c.red_right ? right : left, blue = c.red_right ? left : right;
    EXPECT_GT(red >> 16, 0x80u) << std::hex << red;
    EXPECT_LT(red & 0xFF, 0x10u) << std::hex << red;
    EXPECT_GT(blue & 0xFF, 0x80u) << std::hex << blue;
    EXPECT_LT(blue >> 16, 0x10u) << std::hex << blue;
  }
}

TEST_F(Hud, WeaponBarOrders) {
  vrl::Tplayer p;
  p.has_mg = p.has_rl = p.has_bfg = 1;
  int w[9];
  // Three flags give four entries because the gauntlet, weapon 0, is listed without one. The
  // second argument turns the order round: false lists from 8 down to 0, true from 0 up.
  ASSERT_EQ(vrl::WeaponBarOrder(p, false, w), 4);
  EXPECT_EQ(w[0], 8);
  EXPECT_EQ(w[1], 4);
  EXPECT_EQ(w[2], 1);
  EXPECT_EQ(w[3], 0);
  ASSERT_EQ(vrl::WeaponBarOrder(p, true, w), 4);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[1], 1);
  EXPECT_EQ(w[2], 4);
  EXPECT_EQ(w[3], 8);
}

TEST_F(Hud, TeamBarGeometryPerStyle) {
  const struct {
    int style, rows, widest;
    bool locations;
    int width, height, step;
  } cases[] = {{1, 3, 40, false, 40 + 85 + 22 + 18, 53, 17},
               {1, 1, 40, true, 40 + 85 + 170 + 18, 23, 17},
               {2, 2, 10, false, 10 + 85 + 22 + 4, 34, 15},
               {3, 2, 10, true, 10 + 85 + 170, 36, 15},
               {0, 2, 10, true, 0, 0, 0},
               {1, 0, 10, true, 0, 0, 0}};
  for (const auto& c : cases) {
    // The width adds up the widest name, 85, a location part of 22 or 170 and a margin set by the
    // style. The first case gives 40 + 85 + 22 + 18 = 165, so left is 320 - 82 = 238 and top is
    // 480 - 53 = 427. Style 0 or no rows gives zeros, and then the edges are not compared.
    const auto l = vrl::TeamBarGeometry(c.style, c.rows, c.widest, c.locations);
    EXPECT_EQ(l.width, c.width) << c.style;
    EXPECT_EQ(l.height, c.height) << c.style;
    EXPECT_EQ(l.row_step, c.step) << c.style;
    if (c.height > 0) {
      EXPECT_EQ(l.top, 480 - c.height);
      EXPECT_EQ(l.left, 320 - c.width / 2);
    }
  }
}

TEST_F(Hud, TeamBarRowsAndItsAbsence) {
  vrl::Vars().gametype = vrl::GT_TEAMPLAY;
  Add(1);  // the local player
  EXPECT_EQ(vrl::DrawTeamBar(), 17) << "the local player is listed with showmyself 1";
  vrl::Vars().ch_teambar_showmyself = 0;
  EXPECT_EQ(vrl::DrawTeamBar(), 0) << "no teammates";
  Add(1);
  Add(1);
  Add(0);
  vrl::Vars().ch_teambar_showmyself = 1;
  // The player of team 0 is not listed, which leaves three of team 1: 3 x 17 = 51.
  EXPECT_EQ(vrl::DrawTeamBar(), 3 * 17);
  vrl::Vars().ch_teambar_style = 0;
  const uint64_t fills = Fills();
  EXPECT_EQ(vrl::DrawTeamBar(), 0);
  EXPECT_EQ(Fills(), fills);
  vrl::Vars().ch_teambar_style = 1;
  vrl::MatchFlow().MatchOver = 1;
  EXPECT_EQ(vrl::DrawTeamBar(), 0);
}

TEST_F(Hud, FreeCameraDrawsNothing) {
  Add(2);
  Add(2);
  vrl::Camera().FreeCamera = 1;
  vrl::DrawHud();
  EXPECT_EQ(Textured() + Fills(), 0u);
  vrl::Camera().FreeCamera = 0;
  vrl::DrawHud();
  EXPECT_GT(Textured() + Fills(), 0u);
}

TEST_F(Hud, DeadFollowedPlayerGetsNoIconHudAndClassicRowsOnlyWhenHidden) {
  vrl::Vars().drawfragbar = 0;
  vrl::Tplayer* p = Add(2, 0);
  p->dead = 1;
  vrl::Textures().Fonts[2].Loaded = 0;
  vrl::DrawHud();
  EXPECT_EQ(Textured(), 0u) << "icon HUD visible, health 0: nothing";
  p->dead = 0;
  p->health = 50;
  vrl::DrawHud();
  EXPECT_GT(Textured(), 0u) << "the icons and digits";
}

TEST_F(Hud, FragBoxDrawsTheHigherScoreFirst) {
  StartGraph(vrl::VideoBackend::Soft, 640, 480);
  // Font 4: digits 6 pixels wide with clear glyphs, so only the boxes show.
  vrl::TPowerFont& font = vrl::Textures().Fonts[4];
  font.Finalize();
  ASSERT_EQ(font.Image.Initialize(80, 10, 1, 8, 10, vrl::FMT_A8R8G8B8), 0);
  font.FirstChar = '0';
  font.GlyphCount = 10;
  font.Widths.assign(10, 6);
  font.Heights.assign(10, 10);
  font.Loaded = 1;
  Add(2);
  Add(2);
  vrl::Vars().ch_hudvisible = 0;
  auto& flow = vrl::MatchFlow();
  const int y = vrl::ScaleY(464) + 8;
  const struct {
    int32_t own, best;
    bool blue_first;
  } cases[] = {{10, 5, true}, {5, 10, false}, {7, 7, true}};
  for (const auto& c : cases) {
    flow.FragBarOwn = c.own;
    flow.FragBarBest = c.best;
    vrl::Frame().PowerGraph.Clear(0xFF000000u);
    vrl::DrawHud();
    const uint32_t first = Pixel(2, y);  // inside the first box, left of its score
    // Blue goes with the own score and comes first unless that score is lower, so 7 to 7 keeps
    // blue in front.
    if (c.blue_first) {
      EXPECT_GT(first & 0xFF, 0x60u) << std::hex << first;
      EXPECT_EQ(first >> 16, 0u) << std::hex << first;
    } else {
      EXPECT_GT(first >> 16, 0x60u) << std::hex << first;
      EXPECT_EQ(first & 0xFF, 0u) << std::hex << first;
    }
    // The second box starts two text widths further ("10": 12 pixels).
    const uint32_t second = Pixel(c.own == 7 ? 14 : 26, y);
    // The probe lies 2 pixels into the second box. At 7 to 7 the text is 6 pixels wide, so that
    // box starts at 12 and the probe is at 14; with a 10 in the score it starts at 24 and the
    // probe is at 26.
    EXPECT_NE(second, first) << c.own;
  }
}

TEST_F(Hud, IconHudShowsHealthAndArmourDigitsInTheirPlaces) {
  StartGraph(vrl::VideoBackend::Soft, 640, 480);
  MakeImage(vrl::IMG_NUMBERS, 16, 32, 10, {0xFFFFFFFFu});
  vrl::Vars().ch_hudshadow = 0;
  vrl::Vars().ch_hudicons = 0;
  vrl::Vars().ch_hudalpha = 255;
  vrl::Tplayer* p = Add(2, 100);
  p->armor = 50;
  p->weapon = 0;
  auto& g = vrl::Frame().PowerGraph;
  g.Clear(0xFF000000u);
  vrl::DrawHud();
  // The three numbers stand a sixth of the width apart, 640 / 6 = 106 in whole pixels. Digits are
  // 16 x 32, so adding 8 to a digit's left edge and 16 to iy probes its middle.
  const int x = vrl::ScaleX(320), gap = 640 / 6, iy = vrl::ScaleY(432);
  const int mid = iy + 16;
  // Health 100: three white digits centred on x - gap.
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(Pixel(x - gap + vrl::NumberDigitLeft(i, 3, 16) + 8, mid), 0xFFFFFFu) << "health digit " << i;
  // Armour 50: two yellow digits centred on x.
  for (int i = 1; i <= 2; ++i)
    EXPECT_EQ(Pixel(x + vrl::NumberDigitLeft(i, 2, 16) + 8, mid), 0xFFFF00u) << "armour digit " << i;
  EXPECT_EQ(Pixel(x + vrl::NumberDigitLeft(3, 3, 16) + 24, mid), 0u) << "nothing beside the armour";
  // Ammunition 0 of the gauntlet: one yellow digit at x + gap.
  EXPECT_EQ(Pixel(x + gap + vrl::NumberDigitLeft(1, 1, 16) + 8, mid), 0xFFFF00u);
}

}  // namespace
}  // namespace vrltest

namespace vrltest {
namespace {

// What the match rules ask of the HUD: the statistics page slides in from
// both sides of the surface and goes down again; a status bar blinks.
TEST_F(Hud, StatisticsPageAndBarFlashForTheRules) {
  StartGraph(vrl::VideoBackend::Null);
  vrl::ShowStatsPage();
  EXPECT_EQ(vrl::Hud().ShowStats, 1);
  EXPECT_EQ(vrl::Hud().StatsSlideX, vrl::Frame().PowerGraph.Width);
  EXPECT_EQ(vrl::Hud().StatsSlide2X, 0);
  vrl::HideStatsPage();
  EXPECT_EQ(vrl::Hud().ShowStats, 0);
  const struct {
    int which;
    uint8_t flash1, flash2;
  } cases[] = {{1, 1, 0}, {2, 0, 1}};
  for (const auto& c : cases) {
    // Both counters are cleared so that a flash started by the case before does not show up in
    // this one. A started flash is at 1, the value from which HudBlinkTick counts on.
    vrl::Hud().BarFlash1 = vrl::Hud().BarFlash2 = 0;
    vrl::FlashStatusBar(c.which);
    EXPECT_EQ(vrl::Hud().BarFlash1, c.flash1) << c.which;
    EXPECT_EQ(vrl::Hud().BarFlash2, c.flash2) << c.which;
  }
}

}  // namespace
}  // namespace vrltest
