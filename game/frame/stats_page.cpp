/*
 * Writes match statistics as text columns and adds reward icons. DrawStats waits until both slide
 * positions have reached their limits, then looks up the followed player and, with the second
 * status bar on, a second one; a null player is skipped. Column places labels and numbers at fixed
 * offsets from its left edge and gets each weapon's percentage from AccuracyText, while
 * RewardIcons draws the pictures for the reward counts. The values are read from the players on
 * every call, so nothing is kept between frames.
 */
#include "game/frame/stats_page.h"

#include <cstdio>
#include <string_view>

#include "common/game_math.h"
#include "game/assets/texture_table.h"
#include "game/frame/color_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/texture_upload.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/players/players.h"

namespace vrl {

namespace {

constexpr int kFont = 5;  // verdana8
constexpr int kTop = 120;

void StatsText(std::string_view s, int x, int y, uint32_t colour) { DrawPlainText(s, x, y, kFont, colour); }

void Number(long value, int x, int y, uint32_t colour) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%ld", value);
  StatsText(buf, x, y, colour);
}

// The weapon rows below the gauntlet's, in the map's weapon order
// (MapWeapons index = weapon number - 1).
struct WeaponRow {
  const char* label;
  uint16_t Tplayer::*hits;
  uint16_t Tplayer::*shots;
};
// Row i is shown when MapWeapons[i] is set, so a row moved here would follow another weapon's
// flag.
constexpr WeaponRow kWeaponRows[8] = {
    {"Machine:", &Tplayer::mg_hits, &Tplayer::mg_shots}, {"Shotgun:", &Tplayer::sg_hits, &Tplayer::sg_shots},
    {"Grenade:", &Tplayer::gl_hits, &Tplayer::gl_shots}, {"Rocket:", &Tplayer::rl_hits, &Tplayer::rl_shots},
    {"Shaft:", &Tplayer::sh_hits, &Tplayer::sh_shots},   {"Rail:", &Tplayer::rg_hits, &Tplayer::rg_shots},
    {"Plazma:", &Tplayer::pg_hits, &Tplayer::pg_shots},  {"BFG:", &Tplayer::bfg_hits, &Tplayer::bfg_shots},
};

bool HasRewards(const Tplayer& p) { return p.impressive > 0 || p.excellent > 0 || p.humiliation > 0; }

void Column(const Tplayer& p, int x0) {
  const int y0 = kTop;
  StatsText("Stats for ", x0, y0, kTextWhite);
  DrawColorText(p.name.View(), x0 + 60, y0, kFont);
  StatsText("kills   deaths   suicides    frags", x0, y0 + 20, kTextWhite);
  Number(p.kills, x0 + 5, y0 + 35, kTextCyan);
  Number(p.deaths, x0 + 50, y0 + 35, kTextCyan);
  Number(p.suicides, x0 + 110, y0 + 35, kTextCyan);
  Number(p.frags, x0 + 170, y0 + 35, kTextCyan);
  StatsText("Accuracy info:", x0, y0 + 55, kTextWhite);
  if (HasRewards(p)) StatsText("Rewards:", x0, y0 + 250, kTextWhite);
  if (p.gauntlet_hits > 0) {
    StatsText("Gauntlet:", x0, y0 + 75, kTextYellow);
    Number(p.gauntlet_hits, x0 + 80, y0 + 75, kTextWhite);
  }
  const auto& offered = MapInfo().MapWeapons;
  for (int i = 0; i < 8; ++i) {
    if (!offered[i]) continue;
    const WeaponRow& row = kWeaponRows[i];
    // A weapon the map lacks leaves a gap, as later rows keep their place: rail (i = 5) is at 120
    // + 90 + 75 = 285 either way. The last row, at y0 + 195, stays above the damage lines.
    const int y = y0 + 90 + 15 * i;
    const int hits = p.*row.hits, shots = p.*row.shots;
    char pair[24], accuracy[16];
    std::snprintf(pair, sizeof pair, "%d/%d", hits, shots);
    AccuracyText(hits, shots, accuracy, sizeof accuracy);
    StatsText(row.label, x0, y, kTextYellow);
    StatsText(pair, x0 + 80, y, kTextWhite);
    StatsText(accuracy, x0 + 160, y, kTextCyan);
  }
  StatsText("dmggiven: ", x0, y0 + 215, kTextGreen);
  Number(p.damagegiven, x0 + 80, y0 + 215, kTextCyan);
  StatsText("dmgrecvd: ", x0, y0 + 230, kTextRed);
  Number(p.damagetaken, x0 + 80, y0 + 230, kTextCyan);
  // Each count starts 30 pixels right of its icon's left edge in RewardIcons, with the same step
  // of 80, so the two layouts must change together.
  if (p.impressive > 0) Number(p.impressive, x0 + 30, y0 + 275, kTextCyan);
  if (p.excellent > 0) Number(p.excellent, x0 + 110, y0 + 275, kTextCyan);
  if (p.humiliation > 0) Number(p.humiliation, x0 + 190, y0 + 275, kTextCyan);
}

// Impressive, excellent and humiliation icons, 80 pixels apart.
void RewardIcons(const Tplayer& p, int x) {
  auto& g = Frame().PowerGraph;
  const uint16_t counts[3] = {p.impressive, p.excellent, p.humiliation};
  // The index picks the count, the position and the image pattern alike, so the order of counts
  // must match the patterns.
  for (int i = 0; i < 3; ++i)
    if (counts[i] > 0) g.Draw(Img(IMG_24X24), x + 80 * i, kTop + 270, i, 0x102);
}

}  // namespace

void AccuracyText(int hits, int shots, char* out, size_t size) {
  // This also keeps zero out of the division below, where 100.0 makes the arithmetic floating
  // point: 2 hits of 3 shots give 66.67, shown as 67%.
  if (shots <= 0) std::snprintf(out, size, "0%%");
  else std::snprintf(out, size, "%lld%%", static_cast<long long>(Round(hits * 100.0 / shots)));
}

void DrawStats() {
  const auto& g = Frame().PowerGraph;
  const auto& hud = Hud();
  // Either slide short of its limit holds back both columns, even when only one player is shown.
  if (hud.StatsSlideX > g.Width - 240 || hud.StatsSlide2X < 240) return;
  const auto& flow = MatchFlow();
  const Tplayer* first = Player(flow.FollowedPlayer);
  const Tplayer* second = flow.SecondStatusBar ? Player(flow.SecondFollowedPlayer) : nullptr;
  if (first != nullptr) Column(*first, g.Width - 220);
  if (second != nullptr) Column(*second, 20);
  if (second != nullptr && hud.ShowStats) RewardIcons(*second, 20);
  if (first != nullptr) RewardIcons(*first, g.Width - 220);
}

}  // namespace vrl
