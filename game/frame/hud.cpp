/*
 * Draws the status display and holds the HUD's own small state. DrawHud is the entry: it draws the
 * team bar first, because the bar's height decides how far the icon row and the chat line are
 * lifted, then the score boxes and the flags or domination points, and after them the panels of
 * the followed player and of a second one if shown. Many positions come from settings made for a
 * 640 x 480 screen and pass through ScaleX and ScaleY, while the spacing of rows and bars stays in
 * pixels.
 */
#include "game/frame/hud.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/game_math.h"
#include "game/frame/camera.h"
#include "game/frame/chat_bar.h"
#include "game/frame/color_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/local_player.h"
#include "game/frame/texture_upload.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/ctf.h"
#include "game/world/match/domination.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/players/players.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// $BBGGRR, the alpha added where drawn
constexpr uint32_t kWhiteRgb = 0xFFFFFF, kYellowRgb = 0x00FFFF, kCyanRgb = 0xFFFF00, kRedRgb = 0x0000FF;
constexpr int kFontStatus = 2, kFontFrags = 4;
// Seconds of automatic name labels after a restart.
constexpr uint8_t kShowNickSeconds = 5;

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (b << 16) | (g << 8) | r; }
uint32_t WithAlpha(uint32_t alpha, uint32_t rgb) { return ((alpha & 0xFF) << 24) | (rgb & 0xFFFFFF); }

// A number as text, for the font digits (the same digits as printf's %lld,
// without the format parsing: the status rows draw several per frame).
struct NumberText {
  // The longest int64_t takes 20 characters with its sign, so the 23 offered to to_chars always
  // suffice and the end mark still fits.
  char text[24];
  explicit NumberText(int64_t v) { *std::to_chars(text, text + sizeof text - 1, v).ptr = '\0'; }
};

bool Alive(const Tplayer& p) { return p.dead == 0; }

// The classic status rows of one player at x (followed: x = Width - 22;
// second status: x = 15).
void ClassicRows(const Tplayer& p, int x, bool second) {
  const int y = ScaleY(Vars().barposition);
  if (p.health <= 0) DrawPlainText("RIP", x + 2, y + 1, kFontStatus, WithAlpha(255, kRedRgb));
  else
    DrawPlainText(NumberText(p.health).text, x, y + 1, kFontStatus,
                  WithAlpha(255, p.health <= 25 ? kRedRgb : kCyanRgb));
  DrawPlainText(NumberText(p.armor).text, x, y + 14, kFontStatus, WithAlpha(255, kCyanRgb));
  // The second player's ammo row is left out for a weapon outside 1 to 8; the followed player's is
  // always drawn.
  if (!second || (p.weapon >= 1 && p.weapon <= 8))
    DrawPlainText(NumberText(HudAmmo(p)).text, x, y + 27, kFontStatus, WithAlpha(255, kCyanRgb));
  DrawPlainText(NumberText(p.frags).text, x, y + 39, kFontStatus, WithAlpha(255, kCyanRgb));
}

void IconHud(const Tplayer& p, int lift) {
  const auto& v = Vars();
  auto& g = FrameGraph();
  const bool was = g.Antialias;
  g.Antialias = true;
  // The lift is needed only when the numbers would reach into the team bar. At 480 lines, y 400
  // and height 24 end at 424, above 480 - 25 = 455, so a lift of 25 is dropped.
  if (IsTeamGame() && ScaleY(v.ch_hudy + v.ch_hudheight) < g.Height - lift) lift = 0;
  const int x = ScaleX(v.ch_hudx);
  // Health, armour and ammo stand one gap apart around x: a width of 640 and a stretch of 8 give
  // 80 pixels. The lower limit of 1 keeps a zero setting from dividing by zero.
  const int gap = g.Width / std::max<int>(v.ch_hudstretch, 1);
  const int iy = ScaleY(v.ch_hudy - lift), sy = ScaleY(v.ch_hudy + 3 - lift);
  const int h = v.ch_hudheight, w = v.ch_hudwidth;
  const int k = h + h / 2 + w / 2;
  const uint32_t alpha = v.ch_hudalpha & 0xFF;
  if (v.ch_hudicons) {
    const PowerImage& icons = Img(IMG_ICONS2);
    const struct {
      int x, pattern;
    } icon[3] = {{x + gap - k, std::min<int>(p.weapon, 8)}, {x - gap - k, 10}, {x - k, 11}};
    for (const auto& i : icon) {
      // The shadow goes first so that the icon covers it, 2 pixels right, 3 units lower and at
      // half the alpha.
      if (v.ch_hudshadow) g.DrawStretchedColored(icons, i.x + 2, sy, h, h, i.pattern, WithAlpha(alpha / 2, 0), 0x102);
      g.DrawStretchedColored(icons, i.x, iy, h, h, i.pattern, WithAlpha(alpha, kWhiteRgb), 0x102);
    }
  }
  DrawNumber(HudAmmo(p), x + gap, iy, w, h, WithAlpha(alpha, HudAmmoColour(p.refire)));
  DrawNumber(p.health, x - gap, iy, w, h, WithAlpha(alpha, HudHealthColour(p.health, Frame().FrameTime)));
  DrawNumber(p.armor, x, iy, w, h, WithAlpha(alpha, HudArmourColour(p.armor)));
  g.Antialias = was;
}

void FragBox() {
  const auto& v = Vars();
  const auto& flow = MatchFlow();
  int occupied = 0;
  for (int s = 0; s < kMaxPlayers; ++s)
    if (Player(s)) ++occupied;
  if (!v.drawfragbar || flow.SecondStatusBar || occupied <= 1) return;
  const int y = ScaleY(v.fragbary);
  // The higher score stands on the left, and a tie puts the own score there.
  const bool own_first = flow.FragBarOwn >= flow.FragBarBest;
  const struct {
    int32_t score;
    uint32_t fill;
  } own{flow.FragBarOwn, WithAlpha(136, Rgb(0, 0, 255))}, best{flow.FragBarBest, WithAlpha(136, Rgb(204, 0, 0))};
  const auto& first = own_first ? own : best;
  const auto& second = own_first ? best : own;
  int left = v.fragbarx;
  const uint32_t tint[2] = {Rgb(238, 238, 238), Rgb(221, 221, 221)};
  const decltype(own)* boxes[2] = {&first, &second};
  for (int b = 0; b < 2; ++b) {
    const NumberText text(boxes[b]->score);
    // A box is twice its text plus 1 wide, and neighbours share a column: with fragbarx 10 and
    // text 10 wide, the first covers 10 to 30 and the second starts at 30.
    const int tw = ColorTextWidth(text.text, kFontFrags);
    FrameGraph().FillFrameRect(left, y, 2 * tw + 1, 16, WithAlpha(136, Rgb(221, 221, 221)), boxes[b]->fill, 2);
    DrawPlainText(text.text, left + tw / 2, y - 2, kFontFrags, WithAlpha(255, tint[b]));
    left = v.fragbarx + 2 * tw;
  }
}

// Powerup timers at x (text at text_x), stacked upward.
void PowerupTimers(const Tplayer& p, int x, int text_x) {
  const int y = ScaleY(Vars().barposition);
  int patterns[6];
  const int n = HudPowerups(p, patterns);
  // Must keep the order used in HudPowerups, whose pattern numbers index this array.
  const uint8_t seconds[6] = {p.regen, p.quad, p.battle, p.fly, p.haste, p.invis};
  const PowerImage& img = Img(IMG_POWERUP);
  const uint32_t colour = WithAlpha(Vars().r_statusbaralpha, kWhiteRgb);
  for (int i = 0; i < n; ++i) {
    const int o = 17 + 16 * i;
    FrameGraph().DrawColored(img, x, y - o, colour, patterns[i], 0x102);
    const int ty = y - o + (patterns[i] == 0 ? 2 : 3);
    // The last second shows as 0, since the counter is printed less one.
    DrawPlainText(NumberText(seconds[patterns[i]] - 1).text, text_x, ty, kFontStatus, WithAlpha(255, kCyanRgb));
  }
}

// The labels appear when switched on by shownickatsb, or by themselves while the timer runs in a
// demo shown with two status bars; the statistics page hides both.
bool NameLabelShown() {
  const auto& v = Vars();
  if (Hud().ShowStats) return false;
  return v.shownickatsb ||
         (Hud().ShowNickTimer > 0 && v.autoshownick && Match().DemoPlaying && MatchFlow().SecondStatusBar == 1);
}

void NameLabel(const Tplayer& p, bool second) {
  const int y = ScaleY(Vars().barposition);
  const int o = NameLabelOffset(p);
  const std::string_view name = p.name.View();
  const int tw = ColorTextWidth(name, 3);
  const uint32_t panel = WithAlpha(Vars().r_statusbaralpha, 0);
  if (second) {
    FrameGraph().FillRect(0, y - o, tw + 6, 16, panel, 2);
    DrawColorText(name, 3, y - o, 3);
  } else {
    FrameGraph().FillRect(FrameGraph().Width - 4 - tw, y - o, tw + 3, 16, panel, 2);
    DrawColorText(name, FrameGraph().Width - 2 - tw, y - o, 3);
  }
}

void WeaponBar(const Tplayer& p, bool second) {
  const int y = ScaleY(Vars().barposition) + 37;
  int weapons[9];
  const int n = WeaponBarOrder(p, second, weapons);
  const PowerImage& img = Img(IMG_WEAPBAR);
  const uint32_t colour = WithAlpha(Vars().r_statusbaralpha, kWhiteRgb);
  for (int i = 0; i < n; ++i) {
    const int w = weapons[i];
    const int x = second ? 37 + 16 * i : FrameGraph().Width - 53 - 16 * i;
    FrameGraph().DrawColored(img, x, y, colour, w, 0x102);
    // The marks are drawn over the icon, first the one for no ammo, then the one for the weapon
    // chosen next; the gauntlet is never marked as empty.
    if (w != WPN_GAUNTLET && p.ammo[w] == 0) FrameGraph().DrawColored(img, x, y, colour, 10, 0x102);
    if (w == p.nextweapon) FrameGraph().DrawColored(img, x, y, colour, 9, 0x102);
  }
}

const TeamBarLayout kNoLayout{};

// Layout offsets per teammate panel style 1..3.
struct TeamStyle {
  int health, bar2, armour, bar3, icon_x, icon_y, location, width, height, gap;
};
constexpr TeamStyle kTeamStyles[3] = {
    {6, 6, 12, 12, 16, 3, 16, 18, 4, 2},
    {0, 0, 0, 0, 0, 0, 2, 4, 0, 0},
    {0, -3, -3, -6, -4, 2, -3, 0, 2, 0},
};

void Centred(std::string_view text, int centre, int y, int font) {
  DrawColorText(text, centre - ColorTextWidth(text, font) / 2, y, font);
}

}  // namespace

const uint32_t PanelColors[17] = {
    0x0FFFFFFFu,  // 0 white at alpha 15
    0xFF000080u, 0xFF008000u, 0xFF800000u, 0xFF800080u, 0xFF808000u, 0xFF808080u, 0xFFC0C0C0u, 0xFF0000FFu,
    0xFF00FF00u, 0xFF00FFFFu, 0xFFFF0000u, 0xFFFF00FFu, 0xFFFFFF00u, 0xFFC0C0C0u, 0xFF808080u, 0xFF000000u,
};

HudState& Hud() {
  static HudState s;
  return s;
}

void MapRestarted() {
  Hud().ShowStats = 0;
  if (Vars().autoshownick) Hud().ShowNickTimer = kShowNickSeconds;
}

void ResetHud() { Hud() = HudState{}; }

// Settings are given for a 640 x 480 surface: at a width of 1280 an x of 22 becomes 44.
int ScaleX(double x) { return Round32(FrameGraph().Width / 640.0 * x); }
int ScaleY(double y) { return Round32(FrameGraph().Height / 480.0 * y); }

// Decides between the icon row and the classic rows in DrawHud. Setting 0 never shows the icons, 1
// shows them except on a 20 x 30 map with cameratype 0, and other values always do.
bool HudVisible() {
  const auto& v = Vars();
  if (v.ch_hudvisible == 0) return false;
  if (v.ch_hudvisible == 1) {
    const bool one_screen = Grid().bricks_x == 20 && Grid().bricks_y == 30;
    return !(one_screen && v.cameratype == 0);
  }
  return true;
}

// FlashStatusBar sets the counter to 1; each call here adds one until it passes 15 and falls back
// to 0, so a flash lasts 15 calls. A counter at 0 stays idle, and switching barflash off clears it
// at the next call.
void HudBlinkTick(int which) {
  uint8_t& counter = which == 2 ? Hud().BarFlash2 : Hud().BarFlash1;
  if (!Vars().barflash) {
    counter = 0;
    return;
  }
  if (counter >= 1) {
    ++counter;
    if (counter > 15) counter = 0;
  }
}

// At 25 or less the colour alternates with the sign of the cosine, about 628 ms red and 628 ms
// yellow, because 200 * pi is 628.
uint32_t HudHealthColour(int32_t health, uint32_t frame_time) {
  if (health <= 25 && std::cos(frame_time / 200.0) < 0) return Rgb(255, 34, 34);
  return health >= 100 ? kWhiteRgb : kYellowRgb;
}

uint32_t HudArmourColour(int32_t armour) { return armour >= 100 ? kWhiteRgb : kYellowRgb; }

uint32_t HudAmmoColour(uint8_t refire) { return refire > 0 ? Rgb(238, 238, 204) : kYellowRgb; }

int HudAmmo(const Tplayer& p) {
  // A weapon above 8 gives 0 and never becomes an index into ammo.
  if (p.weapon == WPN_GAUNTLET || p.weapon > 8) return 0;
  return p.ammo[p.weapon];
}

// Fills patterns with the running powerups from the front and returns their number; quad and haste
// alone give {1, 4} and 2. The caller's array needs room for six, and entries past the count are
// left unset.
int HudPowerups(const Tplayer& p, int patterns[6]) {
  const uint8_t seconds[6] = {p.regen, p.quad, p.battle, p.fly, p.haste, p.invis};
  int n = 0;
  for (int i = 0; i < 6; ++i)
    if (seconds[i] > 0) patterns[n++] = i;
  return n;
}

// Puts the label just above the topmost timer: two timers give 17 + 32 = 49. A dead player has no
// timers drawn, so the base of 17 is used whatever is left in the counters.
int NameLabelOffset(const Tplayer& p) {
  if (!Alive(p)) return 17;
  int patterns[6];
  return 17 + 16 * HudPowerups(p, patterns);
}

// Side 0 or 1 leads only with more points than the other: {1, 1, 0} gives 1, while {0, 1, 2} is a
// tie and gives 2.
int DomLeadingSide(const uint8_t owners[3]) {
  int blue = 0, red = 0;
  for (int i = 0; i < 3; ++i) {
    if (owners[i] == 0) ++blue;
    if (owners[i] == 1) ++red;
  }
  return blue > red ? 0 : red > blue ? 1 : 2;
}

int WeaponBarOrder(const Tplayer& p, bool second, int weapons[9]) {
  const uint8_t owned[9] = {1, p.has_mg, p.has_sg, p.has_gl, p.has_rl, p.has_sh, p.has_rg, p.has_pg, p.has_bfg};
  int n = 0;
  for (int i = 0; i < 9; ++i) {
    // The followed player's order runs 8 down to 1 and then 0. As that bar is drawn from right to
    // left, both bars read from weapon 0 upward on the screen.
    const int w = second ? i : (i == 8 ? 0 : 8 - i);
    if (owned[w]) weapons[n++] = w;
  }
  return n;
}

TeamBarLayout TeamBarGeometry(int style, int rows, int widest_name, bool has_locations) {
  if (style < 1 || style > 3 || rows < 1) return kNoLayout;
  const TeamStyle& s = kTeamStyles[style - 1];
  TeamBarLayout l;
  // Style 2 with three rows, names 100 wide and no locations gives 100 + 85 + 22 + 4 = 211 by 45 +
  // 4 = 49; on 640 x 480 the corner is at 215, 431.
  l.width = widest_name + 85 + (has_locations ? 170 : 22) + s.width;
  l.height = 15 * rows + 4 + s.height;
  l.left = FrameGraph().Width / 2 - l.width / 2;
  l.top = FrameGraph().Height - l.height;
  l.row_step = 15 + s.gap;
  return l;
}

// Works in two passes, since the panel's width depends on the longest name. Returns the height
// taken by the rows, which DrawHud turns into the lift, and 0 when nothing is drawn.
int DrawTeamBar() {
  const auto& v = Vars();
  const int style = v.ch_teambar_style;
  const uint8_t team = LocalPlayerTeam();
  if (style < 1 || style > 3 || team == 2 || MatchFlow().MatchOver || Camera().FreeCamera) return 0;
  const uint16_t self = LocalPlayerId();
  int slots[kMaxPlayers];
  int rows = 0, widest = 0;
  for (int s = 0; s < kMaxPlayers; ++s) {
    const Tplayer* p = Player(s);
    if (p == nullptr || p->team != team) continue;
    if (p->dxid == self && v.ch_teambar_showmyself != 1) continue;
    slots[rows++] = s;
    widest = std::max<int>(widest, ColorTextWidth(p->name.View(), style));
  }
  if (rows == 0) return 0;
  widest = std::min(widest, 255);
  const bool locations = CountLocations() > 0;
  const TeamBarLayout l = TeamBarGeometry(style, rows, widest, locations);
  const TeamStyle& st = kTeamStyles[style - 1];
  FrameGraph().FillRect(l.left, l.top, l.width, l.height, PanelColors[std::min<int>(v.ch_teambar_color, 16)], 4);
  const int base = l.left + widest;
  for (int r = 0; r < rows; ++r) {
    const Tplayer& p = *Player(slots[r]);
    const int top = l.top + r * l.row_step, ty = top + 2;
    DrawColorText(p.name.View(), l.left + 3, ty, style);
    DrawColorText("| ", base + 15, ty, style);
    if (p.health <= 0 || !Alive(p)) Centred("^1RIP", base + 34 + st.health, ty, style);
    else Centred(NumberText(p.health).text, base + 34 + st.health, ty, style);
    DrawColorText("|", base + 50 + st.bar2, ty, style);
    Centred(NumberText(p.armor).text, base + 69 + st.armour, ty, style);
    DrawColorText("|", base + 85 + st.bar3, ty, style);
    const int icon = Alive(p) ? std::min<int>(p.weapon, 8) : 9;
    FrameGraph().Draw(Img(IMG_WEAPICON), base + 90 + st.icon_x, top + st.icon_y, icon, 2);
    if (locations) {
      const std::string text = "| " + GetLocationName(slots[r]);
      DrawColorTextLimited(text, base + 105 + st.location, ty, style, 145);
    }
  }
  return rows * l.row_step;
}

void DrawCtfFlags() {
  const auto& v = Vars();
  const int scaled = ScaleY(v.fragbary);
  // The icons go under the score boxes near the top of the screen and above them elsewhere: 20
  // gives 36, 100 gives 68.
  const int y = scaled <= 32 ? scaled + 16 : scaled - 32;
  auto& g = FrameGraph();
  const bool was = g.Antialias;
  g.Antialias = true;
  const PowerImage& img = Img(IMG_CTF_ICONS);
  const bool own_first = MatchFlow().FragBarOwn >= MatchFlow().FragBarBest;
  // FragBox paints the own score blue and the best one red, and swaps them by the same test, so
  // each icon colour stays with the box of its colour.
  const int red_x = own_first ? v.fragbarx + 32 : v.fragbarx;
  const int blue_x = own_first ? v.fragbarx : v.fragbarx + 32;
  g.DrawStretchedColored(img, red_x, y, 32, 32, Ctf().ctfflagstatus_blue, WithAlpha(238, Rgb(161, 3, 3)), 0x102);
  g.DrawStretchedColored(img, blue_x, y, 32, 32, Ctf().ctfflagstatus_red, WithAlpha(238, Rgb(4, 54, 171)), 0x102);
  g.Antialias = was;
}

void DrawDomPoints() {
  const auto& v = Vars();
  const int style = v.ch_dombarstyle;
  if (style < 1 || style > 3) return;
  int pos = v.ch_dombarpos;
  if (style == 1) pos = std::min(pos, 300);
  // Owner colours by owner 0 blue, 1 red, 2 nobody.
  const uint32_t soft[3] = {WithAlpha(238, Rgb(4, 54, 171)), WithAlpha(187, Rgb(161, 3, 3)),
                            WithAlpha(187, Rgb(255, 255, 255))};
  const uint32_t hard[3] = {WithAlpha(255, Rgb(0, 0, 255)), WithAlpha(255, Rgb(255, 0, 0)),
                            WithAlpha(255, Rgb(255, 255, 255))};
  // An owner above 2 counts as nobody, which keeps the index inside the colour tables.
  auto owner = [](int i) { return std::min<int>(Dom().DomHudOwners[i], 2); };
  const PowerImage& img = Img(IMG_CTF_ICONS);
  if (style == 2) {
    // Equal counts (none owned, or one each) show nobody's colour.
    FrameGraph().DrawColored(img, 16, pos + 16, soft[DomLeadingSide(Dom().DomHudOwners)], 3, 0x102);
    return;
  }
  static const char* const kNames[3] = {"alpha", "beta", "gamma"};
  for (int i = 0; i < 3; ++i) {
    if (style == 1) {
      FrameGraph().DrawColored(img, 16, pos + 48 * i + 32, soft[owner(i)], 3, 0x102);
      if (Match().warmupleft > 0)
        DrawPlainText(kNames[i], 32 - ColorTextWidth(kNames[i], kFontStatus) / 2, pos + 48 * i + 20, kFontStatus,
                      WithAlpha(255, kWhiteRgb));
    } else {
      DrawPlainText(kNames[i], 32 - ColorTextWidth(kNames[i], kFontFrags) / 2, pos + 24 * i + 20, kFontFrags,
                    hard[owner(i)]);
    }
  }
}

void DrawHud() {
  if (Camera().FreeCamera) return;
  const auto& flow = MatchFlow();
  int lift = IsTeamGame() ? DrawTeamBar() - 5 : 0;
  FragBox();
  if (Vars().gametype == GT_CTF) DrawCtfFlags();
  if (Vars().gametype == GT_DOMINATION) DrawDomPoints();
  const Tplayer* p = Player(flow.FollowedPlayer);
  const Tplayer* p2 = flow.SecondStatusBar ? Player(flow.SecondFollowedPlayer) : nullptr;
  if (p != nullptr) {
    if (HudVisible()) {
      // A dead player gets no icon row; the classic rows write RIP instead.
      if (p->health > 0) IconHud(*p, lift);
    } else {
      ClassicRows(*p, FrameGraph().Width - 22, false);
    }
  }
  if (p2 != nullptr) ClassicRows(*p2, 15, true);
  DrawChatLine(lift);
  const int pw = Img(IMG_POWERUP).pattern_width;
  if (p != nullptr && Alive(*p)) PowerupTimers(*p, FrameGraph().Width - pw, FrameGraph().Width - pw + 22);
  if (p2 != nullptr && Alive(*p2)) PowerupTimers(*p2, 0, 22);
  if (NameLabelShown()) {
    if (p != nullptr) NameLabel(*p, false);
    if (p2 != nullptr) NameLabel(*p2, true);
  }
  if (p != nullptr && ControlFrame().WeaponBarTime1 > 0 && Alive(*p)) WeaponBar(*p, false);
  if (p2 != nullptr && ControlFrame().WeaponBarTime2 > 0 && Alive(*p2)) WeaponBar(*p2, true);
}

void HideStatsPage() { Hud().ShowStats = 0; }

void ShowStatsPage() {
  auto& hud = Hud();
  hud.ShowStats = 1;
  hud.StatsSlideX = static_cast<int16_t>(Frame().PowerGraph.Width);
  hud.StatsSlide2X = 0;
}

// Setting 1 starts the count in HudBlinkTick, and doing so again during a flash starts it over.
void FlashStatusBar(int which) { (which == 2 ? Hud().BarFlash2 : Hud().BarFlash1) = 1; }

}  // namespace vrl
