/*
 * Draws markers over the players and indicators for the local ones, in four steps that skip empty
 * slots. DrawPlayerLabels also draws the held weapons and sets the local typing flags.
 * DrawStatusBars steps timers, flashes, breath and panel positions as it draws, so their speed
 * depends on one call per game frame. The small functions hold the choices of colour, visibility
 * and motion that these steps use.
 */
#include "game/frame/player_markers.h"

#include <algorithm>

#include "common/game_math.h"
#include "game/frame/camera.h"
#include "game/frame/color_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/player_draw.h"
#include "game/frame/texture_upload.h"
#include "game/protocol/wire_values.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/players/player_physics.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

constexpr uint32_t kIconTint = 0xDDFFFFFFu;

bool RemoteOrBot(const Tplayer& p) { return p.remote != 0 || p.control == 2; }

void DrawGlow(const Tplayer& p, int scale, uint32_t colour) {
  const double x = static_cast<double>(Round(p.x) + Camera().ViewOffsetX);
  const double y = static_cast<double>(Round(p.y) + Camera().ViewOffsetY);
  FrameGraph().DrawRotatedColored(Img(IMG_GLOW), x, y, 0, scale, colour, 0, 0x103);
}

// Draws the statistics picture on a quad, antialias as the caller set it.
void StatsPanel(int left, int right) {
  FrameGraph().TexQuad(Img(IMG_STATS), left, 106, right, 106, right, 427, left, 427, 0, 0);
}

}  // namespace

bool NameLabelDrawn(const Tplayer& p) {
  const auto& v = Vars();
  // Hides the label of an invisible opponent or bot, which would give its place away; demo
  // playback shows it.
  if (p.invis > 0 && RemoteOrBot(p) && !Match().DemoPlaying) return false;
  const bool wanted = v.shownick == 1 || (v.shownick == 2 && RemoteOrBot(p));
  return wanted && p.health > -40;
}

bool CrosshairColour(int index, uint32_t& word) {
  if (index < 1 || index > 8) return false;
  // Indexes start at 1 while the table starts at 0, and full opacity goes in the top byte. On a
  // false return the word is left untouched, so callers must test the result first.
  word = 0xFF000000u + TextColorTable[index - 1];
  return true;
}

uint32_t QuadGlowColour(const Tplayer& p) {
  constexpr uint32_t kLightCyan = 0x55FFFF00u, kRed = 0x880000FFu;
  if (!IsTeamGame()) return kLightCyan;
  const uint8_t red_team = Vars().cg_swapskins == 1 ? 0 : 1;
  return p.team == red_team ? kRed : kLightCyan;
}

bool HeadInLiquid(const Tplayer& p) { return p.crouch == 0 ? PlayerInLiquidHead(p) : PlayerInLiquidUpper(p); }

void BreathTick(Tplayer& p) {
  if (HeadInLiquid(p)) {
    // Air stops at 0, and a single frame with the head out of the liquid restores the full supply.
    if (p.air > 0) --p.air;
  } else {
    p.air = kAirSupply;
  }
}

uint16_t ApproachEdge(uint8_t steps, double current, double target) {
  if (current == target) return static_cast<uint16_t>(Round(target));
  // The division truncates. From 100 to 400 in 3 parts the first step is 100, reaching 200, and
  // the next is 66, reaching 266.
  const int64_t s = steps == 0 ? 0 : Round(target - current) / steps;
  // When the gap is smaller than the number of parts the step becomes 0, so the edge jumps to its
  // target instead of stopping short. Zero parts also jump straight there.
  if (s == 0) return static_cast<uint16_t>(Round(target));
  return static_cast<uint16_t>(Round(current + static_cast<double>(s)));
}

void DrawPlayerLabels() {
  const bool up = MatchFlow().DrawOrderFlip == 1;
  const int ox = Camera().ViewOffsetX, oy = Camera().ViewOffsetY;
  const bool typing = Frame().ConsoleOpen != 0 || Frame().ChatOpen != 0;
  for (int k = 0; k < kMaxPlayers; ++k) {
    // The reversed order counts down from 7, so it relies on kMaxPlayers being 8.
    const int slot = up ? 7 - k : k;
    Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    const int icon_x = Trunc32(p->x - 12) + ox, icon_y = Trunc32(p->y - 50) + oy;
    if (p->balloon != 0) FrameGraph().DrawColored(Img(IMG_24X24), icon_x, icon_y, kIconTint, 4, 0x102);
    const bool hidden = p->invis > 0 && RemoteOrBot(*p) && !Match().DemoPlaying;
    if (!hidden) {
      if (NameLabelDrawn(*p)) {
        const std::string_view name = p->name.View();
        DrawColorText(name, Trunc32(p->x) + ox - ColorTextWidth(name, 2) / 2, Trunc32(p->y - 40) + oy, 2);
      }
      // Set after the balloon was drawn above, so a local player's balloon follows typing one
      // frame late. Remote players and bots keep the value they have.
      if (p->remote == 0 && p->control != 2) p->balloon = typing ? 1 : 0;
      if (p->rewardtimer > 0 && p->rewardkind >= kRewardImpressive && p->rewardkind <= kRewardHumiliation)
        FrameGraph().DrawColored(Img(IMG_24X24), icon_x, icon_y, kIconTint, p->rewardkind - kRewardImpressive, 0x102);
    }
    // Called for hidden players too, because the weapon drawing applies its own faint tint to
    // them.
    DrawPlayerWeapon(slot);
  }
}

void DrawPlayerGlows() {
  auto& g = FrameGraph();
  const auto& v = Vars();
  const bool moon = MatchFlow().FunModes.moon != 0;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr || p->dead != 0) continue;
    if (v.r_fx_quad && p->quad > 0) {
      // A new size each frame makes the glow flicker, between 875 and 1024 in units of 1/256,
      // about 3.4 to 4 times the picture.
      const int scale = 1024 - Random(150);
      g.Antialias = true;
      DrawGlow(*p, scale, QuadGlowColour(*p));
      g.Antialias = false;
    }
    if (moon) {
      const int scale = 2048 - Random(300);
      g.Antialias = true;
      DrawGlow(*p, scale, 0xAAFFFFFFu);
      g.Antialias = false;
    }
  }
}

void DrawCrosshairs() {
  if (Match().DemoPlaying) return;
  const auto& v = Vars();
  const int ox = Camera().ViewOffsetX, oy = Camera().ViewOffsetY;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    // Control 0 and 1 are the two local players, each with its own crosshair settings; higher
    // values, such as bots, get none.
    if (p == nullptr || p->dead != 0 || p->control > 1) continue;
    const int type = p->control == 0 ? v.crosstype : v.p2crosstype;
    const int colour_index = p->control == 0 ? v.crosscolor : v.p2crosscolor;
    uint32_t word;
    // The colour is looked up only for a valid type, and the word is read only after the lookup
    // has succeeded.
    if (type < 1 || !CrosshairColour(colour_index, word)) continue;
    FrameGraph().DrawColored(Img(IMG_CROSSHAIR), Trunc32(p->aimx - 3 + ox), Trunc32(p->aimy - 3 + oy), word, type - 1,
                             2);
  }
}

void DrawStatusBars() {
  auto& g = FrameGraph();
  const auto& v = Vars();
  const auto& flow = MatchFlow();
  auto& control = ControlFrame();
  // The mask keeps the setting within one byte before it becomes the alpha: 0x80 gives 0x80FFFFFF.
  const uint32_t bar_colour = ((v.r_statusbaralpha & 0xFF) << 24) + 0xFFFFFFu;
  const Tplayer* first = Player(flow.FollowedPlayer);
  const Tplayer* second = flow.SecondStatusBar ? Player(flow.SecondFollowedPlayer) : nullptr;
  if (first != nullptr) {
    if (control.WeaponBarTime1 > 0) --control.WeaponBarTime1;
    if (Hud().BarFlash1 > 0) HudBlinkTick(1);
    // The first bar gives way to the full display, but its timers above run on regardless.
    if (!HudVisible())
      g.DrawColored(Img(IMG_STATUSBAR), g.Width - 37, ScaleY(v.barposition - 1), bar_colour, Hud().BarFlash1 / 3,
                    0x102);
  }
  if (second != nullptr) {
    if (control.WeaponBarTime2 > 0) --control.WeaponBarTime2;
    if (Hud().BarFlash2 > 0) HudBlinkTick(2);
    g.DrawColored(Img(IMG_STATUSBAR), 0, ScaleY(v.barposition - 1), bar_colour, Hud().BarFlash2 / 3, 0x102);
  }
  if (!Match().DemoPlaying) {
    for (int slot = 0; slot < kMaxPlayers; ++slot) {
      Tplayer* p = Player(slot);
      // Every living player breathes, not just the followed ones, and before the bars are drawn so
      // that they show this frame's air.
      if (p != nullptr && p->dead == 0) BreathTick(*p);
    }
    const struct {
      const Tplayer* p;
      bool right;
    } bars[2] = {{first, true}, {second, false}};
    for (const auto& b : bars) {
      if (b.p == nullptr || b.p->dead != 0 || b.p->air == 0 || !HeadInLiquid(*b.p)) continue;
      const int width = b.p->air / 10;
      // Blue, added to the picture. Addition takes no alpha, so the colour
      // carries a full alpha byte: back ends that weight additive colours by
      // alpha then add the same.
      g.FillRect(b.right ? 603 - width : 37, ScaleY(v.barposition + 33), width, 5, 0xFFFF0000u, 1);
    }
  }
  if (Hud().ShowStats) {
    const bool was = g.Antialias;
    g.Antialias = true;
    auto& hud = Hud();
    // The edges keep sliding even when the panels are not drawn. The cast back to a signed value
    // restores an edge left of the screen, which the unsigned result would show as a large number.
    hud.StatsSlideX = static_cast<int16_t>(ApproachEdge(3, hud.StatsSlideX, g.Width - 240));
    hud.StatsSlide2X = static_cast<int16_t>(ApproachEdge(3, hud.StatsSlide2X, 240));
    if (first != nullptr && !v.transparentstats) StatsPanel(hud.StatsSlideX, g.Width);
    if (second != nullptr && !v.transparentstats) StatsPanel(0, hud.StatsSlide2X);
    g.Antialias = was;
  }
}

}  // namespace vrl
