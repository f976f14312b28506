/*
 * Ranks the players and draws them on one of two boards. DrawTeamScoreboard is the per-frame
 * entry: when the interval has passed it calls RankPlayers, then the ch_qwscoreboard setting picks
 * DrawScoreboard or FullBoard. Both boards walk RankList, which holds player ids and not pointers,
 * and look each one up again through Ranked. Names, frags and pings are therefore read afresh,
 * while the order dates from the last ranking.
 */
#include "game/frame/scoreboard.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "common/game_math.h"
#include "game/frame/color_text.h"
#include "game/frame/fixed_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/overlays.h"
#include "game/world/match/match_end.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/players/players.h"
#include "game/world/ports/net_port.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

constexpr int kFontTeam = 4;              // the centred team lines
constexpr uint32_t kRankInterval = 1000;  // ms between rankings

using BoardText = FixedText<160>;

template <typename... Args>
BoardText FormatBoard(const char* format, Args... args) {
  return FormatFixed<160>(format, args...);
}

// The player shown at rank position k, or null when it has left.
const Tplayer* Ranked(int k) { return PlayerById(Frame().RankList[k]); }

// The spectators' part of a panel's height: 16 pixels each, kept to a
// byte as the board always did.
int SpectatorHeight(size_t spectators) { return static_cast<uint8_t>(16 * spectators); }

// Each spectator's row below the players: its name and "SPECT".
void SpectatorRows(size_t spectators, int first_y, int name_x, int spect_x) {
  for (size_t j = 0; j < spectators; ++j) {
    const int y = first_y + 16 * static_cast<int>(j);
    DrawColorText(NetPort().SpectatorName(j), name_x, y, kFontBold);
    DrawPlainText("SPECT", spect_x, y, kFontBold, kTextWhite);
  }
}

uint32_t Panel() {
  const int c = Vars().menucolor;
  return PanelColors[c < 17 ? c : 0];
}

void TeamLines() {
  TeamLineTexts t;
  if (!TeamScoreLines(t)) return;
  Frame().PowerGraph.FillRect(68, t.panel_top, 502, t.panel_height, Panel(), 4);
  DrawCenteredText(t.score, 130, kFontTeam);
  if (t.upper[0] != 0) DrawCenteredText(t.upper, 110, kFontTeam);
}

void FullBoard() {
  auto& f = Frame();
  auto& g = f.PowerGraph;
  TeamLines();
  const size_t spectators = NetPort().SpectatorCount();
  g.FillRect(68, 148, 502, 178 + SpectatorHeight(spectators), Panel(), 4);
  DrawPlainText("NAME", 80, 164, kFontBold, kTextRed);
  DrawPlainText("FRAGS", 400, 164, kFontBold, kTextRed);
  DrawPlainText("PING", 510, 164, kFontBold, kTextRed);
  const bool teams = IsTeamGame();
  for (int k = 0; k < f.RankCount; ++k) {
    const Tplayer* p = Ranked(k);
    // A player gone since the last ranking leaves its row blank; the rows below keep their place
    // until RankPlayers runs again.
    if (p == nullptr) continue;
    const int y = 186 + 16 * k;
    if (teams) g.FillRect(72, 190 + 16 * k, 4, 10, TeamMarkColour(p->team, 0xFF), 1);
    DrawColorText(p->name.View(), 80, y, kFontBold);
    DrawPlainText(FormatBoard("%d", static_cast<int>(p->frags)).View(), 416, y, kFontBold, kTextWhite);
    DrawPlainText(FormatBoard("%d", static_cast<int>(p->ping)).View(), 526, y, kFontBold, kTextWhite);
  }
  // Spectators start right under the last ranked row: with three ranked players the rows are at
  // 186, 202 and 218, and the first spectator is at 234.
  SpectatorRows(spectators, 186 + 16 * f.RankCount, 80, 416);
  char ended[64];
  if (MatchEndLine(ended, sizeof ended))
    DrawCenteredText(ended, 148 + 178 + SpectatorHeight(spectators) + 8, kFontBold);
}

void RightAlignedAt(std::string_view text, int right, int y) {
  DrawPlainText(text, right - DrawnTextWidth(text, kFontBold), y, kFontBold, kTextWhite);
}

}  // namespace

// Clears t first, so teamplay leaves upper empty and TeamLines skips it, and a false return leaves
// no old text behind.
bool TeamScoreLines(TeamLineTexts& t) {
  t = TeamLineTexts{};
  const int red = GetRedTeamScore(), blue = GetBlueTeamScore();
  // TeamScores has red at 0, the reverse of the player team numbers in TeamMarkColour, where 0 is
  // blue; one must not index the other.
  int red_points = MatchFlow().TeamScores[0], blue_points = MatchFlow().TeamScores[1];  // red first
  constexpr const char* kGap = "           ";
  switch (Vars().gametype) {
    case GT_TEAMPLAY:
      t.panel_top = 120;
      t.panel_height = 28;
      std::snprintf(t.score, sizeof t.score, "^1RED ^7TEAM: ^7%d%s^4BLUE ^7TEAM: ^7%d", red, kGap, blue);
      return true;
    case GT_CTF:
      std::snprintf(t.upper, sizeof t.upper, "^1RED ^7CAPTURES: ^7%d%s^4BLUE ^7CAPTURES: ^7%d", red_points, kGap,
                    blue_points);
      break;
    case GT_DOMINATION:
      // A server counts three for every point it shows; a client shows the
      // scores it received.
      if (NetworkRole() == NetRole::kServer) {
        // Whole-number division drops the rest, so 31 shows as 10.
        red_points /= 3;
        blue_points /= 3;
      }
      std::snprintf(t.upper, sizeof t.upper, "^1RED ^7DOMSCORE: ^7%d%s^4BLUE ^7DOMSCORE: ^7%d", red_points, kGap,
                    blue_points);
      break;
    default:
      return false;
  }
  t.panel_top = 100;
  t.panel_height = 48;
  std::snprintf(t.score, sizeof t.score, "^1RED ^7SCORE: ^7%d%s^4BLUE ^7SCORE: ^7%d", red, kGap, blue);
  return true;
}

bool MatchEndLine(char* out, size_t size) {
  // On false, out is left untouched, so a caller must test the result before using the buffer.
  if (size == 0 || !MatchFlow().MatchOver) return false;
  char clock[16];
  ClockText(MatchEnd().MatchEndSeconds, clock, sizeof clock);
  std::snprintf(out, size, "^7Match ended at ^3%s", clock);
  return true;
}

// Only the low eight bits of alpha count, moved to the top byte: team 1 with alpha 68 (0x44) gives
// 0x440000FF.
uint32_t TeamMarkColour(uint8_t team, uint32_t alpha) {
  const uint32_t bgr = team == 0 ? 0xFF0000u : team == 1 ? 0x0000FFu : 0x00FFFFu;
  return (alpha & 0xFFu) << 24 | bgr;
}

// Sorts bare frag counts, then matches slots back to them, marking each taken slot in ranked so
// that equal counts don't pick the same player twice. Slots 0, 1 and 2 with 5, 9 and 5 frags sort
// to 9, 5, 5 and come out as slots 1, 0, 2.
void RankPlayers() {
  auto& f = Frame();
  f.RankCount = 0;
  int32_t frags[kMaxPlayers];
  int n = 0;
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot)) {
      frags[n++] = p->frags;
      p->ranked = 0;
    }
  // Most frags first. At most eight: an insertion sort (std::sort's
  // unrolled cases for long ranges make GCC warn of reads past the array).
  for (int i = 1; i < n; ++i) {
    const int32_t v = frags[i];
    int j = i;
    for (; j > 0 && frags[j - 1] < v; --j) frags[j] = frags[j - 1];
    frags[j] = v;
  }
  // For each position the first unmarked slot with that count: equal frags
  // come out in slot order.
  for (int k = 0; k < n; ++k)
    for (int slot = 0; slot < kMaxPlayers; ++slot) {
      Tplayer* p = Player(slot);
      if (p == nullptr || p->ranked || p->frags != frags[k]) continue;
      p->ranked = 1;
      f.RankList[f.RankCount++] = p->dxid;
      break;
    }
}

void DrawScoreboard() {
  auto& f = Frame();
  auto& g = f.PowerGraph;
  const int rows = f.RankCount;
  int widest = 50;
  for (int k = 0; k < rows; ++k)
    if (const Tplayer* p = Ranked(k)) widest = std::max<int>(widest, ColorTextWidth(p->name.View(), kFontBold));
  // The extra 120 pixels hold the ping and frags columns left of the names. With short names on a
  // 640 by 480 surface, w is 170 and left is 235; four rows start at 128, centred on a third of
  // the height.
  const int w = widest + 120;
  const int left = g.Width / 2 - w / 2;
  const int top = g.Height / 3 - 16 * rows / 2;
  const size_t spectators = NetPort().SpectatorCount();
  g.FillFrameRect(left - 10, top - 16, w + 20, 16 * rows + 18 + SpectatorHeight(spectators), 0xFF000000u, 0x88000000u,
                  0x102);
  g.Line(left - 9, top, left + w + 9, top, 0xFF000000u, 0x102);
  DrawPlainText("PING", left + 5, top - 16, kFontBold, kTextWhite);
  DrawPlainText("FRAGS", left + 60, top - 16, kFontBold, kTextWhite);
  DrawPlainText("NAME", left + 120, top - 16, kFontBold, kTextWhite);
  const bool teams = IsTeamGame();
  const uint16_t local = LocalPlayerId();
  for (int k = 0; k < rows; ++k) {
    const Tplayer* p = Ranked(k);
    if (p == nullptr) continue;
    const int y = top + 16 * k;
    const bool mine = p->dxid == local;
    // In team games the local player's row gets its team colour at a stronger alpha; in other
    // games only that row is tinted, in white.
    if (teams) g.FillRect(left - 9, y + 1, w + 18, 16, TeamMarkColour(p->team, mine ? 153 : 68), 0x102);
    else if (mine) g.FillRect(left - 9, y + 1, w + 18, 16, 0x33FFFFFFu, 0x102);
    RightAlignedAt(FormatBoard("%d", static_cast<int>(p->ping)).View(), left + 30, y);
    RightAlignedAt(FormatBoard("%d", static_cast<int>(p->frags)).View(), left + 90, y);
    DrawColorText(p->name.View(), left + 120, y, kFontBold);
  }
  SpectatorRows(spectators, top + 16 * rows, left + 120, left);
}

void DrawTeamScoreboard() {
  auto& f = Frame();
  if (TickAfter(f.FrameTime, f.NextRankTime)) {
    RankPlayers();
    // The next ranking is counted from this frame, not from when it was due, so a long gap between
    // calls leads to one ranking, not several.
    f.NextRankTime = f.FrameTime + kRankInterval;
  }
  if (Vars().ch_qwscoreboard) DrawScoreboard();
  else FullBoard();
}

}  // namespace vrl
