/*
 * Puts a match's text over the finished picture, building each line in a fixed-size buffer and
 * placing it centred, right-aligned or at fixed pixels. The draw functions read the settings,
 * match state and frame state themselves, and those with a condition return early when it fails.
 * Some calls also change state: the message lines are ticked, the frame-rate counter advances, the
 * menu's selected row is corrected, and a server cancels an expiring vote. Skipping such a call
 * therefore changes more than the picture.
 */
#include "game/frame/overlays.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "common/game_math.h"
#include "game/assets/texture_table.h"
#include "game/frame/camera.h"
#include "game/frame/color_text.h"
#include "game/frame/effect_engines.h"
#include "game/frame/fixed_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/match_flow.h"
#include "game/frame/scoreboard.h"
#include "game/frame/stats_page.h"
#include "game/frame/texture_upload.h"
#include "game/platform/power_timer.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/state/vote_state.h"

namespace vrl {

namespace {

using OverlayText = FixedText<200>;

// The text is returned by value, so callers take its View() inside the same expression that draws
// it; a view kept longer would outlive its buffer.
template <typename... Args>
OverlayText FormatOverlay(const char* format, Args... args) {
  return FormatFixed<200>(format, args...);
}

// A "%.*s" precision must be an int, and the views passed with it need not end in a null, so the
// length always goes along with the pointer.
int Len(std::string_view s) { return static_cast<int>(s.size()); }

int SurfaceWidth() { return Frame().PowerGraph.Width; }

void CentredPlain(std::string_view text, int y, int font, uint32_t colour) {
  DrawPlainText(text, SurfaceWidth() / 2 - ColorTextWidth(text, font) / 2, y, font, colour);
}

void RightAlignedOnSurface(std::string_view text, int y, int font, uint32_t colour) {
  DrawPlainText(text, SurfaceWidth() - DrawnTextWidth(text, font), y, font, colour);
}

void DrawMessageLine(int slot, const std::string& text, void*) { DrawColorText(text, 2, 12 * slot, kFontBold); }

}  // namespace

void DrawMapInformation() {
  const auto& v = Vars();
  if (!v.showmapinfo || MatchFlow().MapInfoTimer == 0) return;
  const auto& info = MapInfo();
  const char* type = GameTypeName(v.gametype);
  constexpr int kTop = 57;
  // During playback the limits are left out, and only the game type and the map's title are shown.
  if (Match().DemoPlaying) {
    CentredPlain(FormatOverlay("%s in \"%.*s\"", type, Len(info.MapTitle.View()), info.MapTitle.View().data()).View(),
                 kTop, kFontBold, kTextGreen);
    return;
  }
  const std::string_view file = info.MapFileName.View(), title = info.MapTitle.View();
  CentredPlain(FormatOverlay("%s in %.*s (%.*s)", type, Len(file), file.data(), Len(title), title.data()).View(), kTop,
               kFontBold, kTextGreen);
  int y = kTop + 20;
  // Moves y down only when a line is really drawn, so a limit left out leaves no gap: in CTF the
  // capture limit is at 97 below a time limit, but at 77 without one.
  auto line = [&y](const char* word, int value) {
    CentredPlain(FormatOverlay("%s %d", word, value).View(), y, kFontBold, kTextGreen);
    y += 20;
  };
  // Domination and CTF show their own score limit even at 0, while the time limit and the frag
  // limit appear only above 0.
  switch (v.gametype) {
    case GT_TRIXARENA:
      break;
    case GT_DOMINATION:
      line("domlimit", v.domlimit);
      break;
    case GT_CTF:
      if (v.timelimit > 0) line("timelimit", v.timelimit);
      line("capturelimit", v.capturelimit);
      break;
    default:
      if (v.timelimit > 0) line("timelimit", v.timelimit);
      if (v.fraglimit > 0) line("fraglimit", v.fraglimit);
      break;
  }
}

void DrawFollowingLabel() {
  if (!Vars().ch_showfollowinglabel || !SpectatorCameraAllowed()) return;
  if (Camera().FreeCamera) DrawCenteredText("Free Fly", 37, kFontBold);
  else if (const Tplayer* p = Player(MatchFlow().FollowedPlayer))
    DrawCenteredText(FormatOverlay("Following: %.*s", Len(p->name.View()), p->name.View().data()).View(), 37,
                     kFontBold);
  else DrawCenteredText("No players to follow", 37, kFontBold);
}

void DrawMessageLines() { MessageLinesTick(DrawMessageLine); }

void ClockText(int32_t seconds, char* out, size_t size) {
  // Negative time shows as 00:00. Minutes are not split into hours: 3725 seconds give m = 62 and s
  // = 5, so "62:05".
  if (seconds < 0) seconds = 0;
  const int32_t m = seconds / 60, s = seconds - 60 * m;
  std::snprintf(out, size, "%02d:%02d", static_cast<int>(m), static_cast<int>(s));
}

int32_t ShownClockSeconds() {
  const auto& flow = MatchFlow();
  return ShowsServerCountdown() ? flow.ServerClock : flow.GameSeconds;
}

void DrawClock() {
  if (Match().warmupleft != 0 || !Vars().drawtime) return;
  char text[16];
  ClockText(ShownClockSeconds(), text, sizeof text);
  RightAlignedOnSurface(text, -1, kFontBold, kTextWhite);
}

void FrameRateTick(uint32_t now) {
  auto& f = Frame();
  // The first call only opens the window; there is no earlier tick to measure from.
  if (!f.FpsStarted) {
    f.FpsStarted = 1;
    f.FpsLastCall = f.FpsWindowStart = now;
    f.FpsCount = 0;
    return;
  }
  // Calls under 10 ms after the last counted one are dropped without moving FpsLastCall, so they
  // add up: calls 4 ms apart are counted every 12 ms. The rate shown thus cannot pass about 100.
  if (TickDiff(now, f.FpsLastCall) < 10) return;
  f.FpsLastCall = now;
  ++f.FpsCount;
  const int32_t elapsed = TickDiff(now, f.FpsWindowStart);
  if (elapsed >= 1000) {
    // Divides by the real window length, which usually overshoots a second: 62 calls in 1010 ms
    // give 61. Between windows the last rate stays on show.
    f.FpsRate = Round32(f.FpsCount * 1000.0 / elapsed);
    f.FpsCount = 0;
    f.FpsWindowStart = now;
  }
}

void DrawBandwidth() {
  if (!Vars().net_showbandwidth) return;
  const NetTraffic t = NetPort().Traffic();
  DrawPlainText(" IN:" + std::to_string(t.rate_in) + " bs", 8, 300, kFontBold, kTextGreen);
  DrawPlainText("OUT:" + std::to_string(t.rate_out) + " bs", 0, 314, kFontBold, kTextGreen);
  DrawPlainText("APL:" + std::to_string(t.awaiting), 0, 324, kFontBold, kTextGreen);
}

void DrawRecordingLabel() {
  constexpr int kFontSmall = 3;  // verdana7ss
  constexpr size_t kMaxLabel = 80;
  if (Vars().ch_showrecordinglabel != 1 || PrintState().message_lines[0].time != 0 || !DemoRecordingNow()) return;
  // Opaque yellow on a dark band of its own: readable over any map.
  constexpr uint32_t kInk = 0xFF00FFFFu, kBand = 0xF0000000u, kFxText = 0x102;
  constexpr int kMargin = 3;
  std::string text = "Recording " + Hud().RecordingName;
  // Cut before measuring, so the band and the centring fit the text actually drawn.
  if (text.size() > kMaxLabel) text.resize(kMaxLabel);
  const int x = SurfaceWidth() / 2 - ColorTextWidth(text, kFontSmall) / 2;
  const int h = Textures().Fonts[kFontSmall].TextHeight(text);
  // The band goes down before the text, or it would cover it. It reaches 3 pixels past each side,
  // so a text 100 wide gets a band of 106.
  Frame().PowerGraph.FillRect(x - kMargin, 0, DrawnTextWidth(text, kFontSmall) + 2 * kMargin, h + 1, kBand, kFxText);
  DrawPlainText(text, x, 0, kFontSmall, kInk);
}

void DrawFrameRate() {
  if (!Vars().drawfps) return;
  FrameRateTick(GetTickCount());
  RightAlignedOnSurface(FormatOverlay("FPS: %d", static_cast<int>(Frame().FpsRate)).View(), 15, kFontBold, kTextWhite);
}

void DrawObjectCounts() {
  if (!Vars().drawnumobjects) return;
  DrawPlainText(FormatOverlay("Objects: %d", static_cast<int>(Frame().FrameObjectCount)).View(), 4, 45, kFontBold,
                kTextWhite);
  DrawPlainText(FormatOverlay("Particles: %d", static_cast<int>(PartEngine().Count())).View(), 4, 55, kFontBold,
                kTextWhite);
  DrawPlainText(FormatOverlay("Blood_ent: %d", static_cast<int>(ElementEngine().Count())).View(), 4, 65, kFontBold,
                kTextWhite);
}

void DrawEndScreens() {
  if (Hud().ShowStats) DrawStats();
  if (Frame().ConsoleOpen == 0 && ActionDown(ACT_SCOREBOARD)) DrawTeamScoreboard();
}

void DrawGameMenu() {
  auto& f = Frame();
  if (!f.GameMenuShown) return;
  auto& g = f.PowerGraph;
  const bool team = CanChangeTeam();
  const int c = Vars().menucolor;
  // Centres a 224-wide panel (208 + 224 + 208 = 640): on an 800-wide surface it runs from 288 to
  // 512. The team row adds 30 to the height, one row step. A menucolor of 17 or more falls back to
  // entry 0.
  g.FillRect((g.Width - 640) / 2 + 208, 175, 224, team ? 142 : 112, PanelColors[c < 17 ? c : 0], 4);
  const char* rows[4] = {"Resume game", "Change Team", "Restart level", "Leave arena"};
  int count = 4;
  // Without the team row the later entries move up one place, so a row number means a different
  // action depending on CanChangeTeam().
  if (!team) {
    rows[1] = Camera().DemoLoaded ? "Restart demo" : "Restart level";
    rows[2] = "Leave arena";
    count = 3;
  }
  for (int row = 0; row < count; ++row) {
    const int y = 190 + 30 * row;
    if (f.GameMenuRow == row) DrawCenteredText(FormatOverlay("[ %s ]", rows[row]).View(), y, kFontLarge);
    else DrawCenteredText(rows[row], y, kFontLarge);
  }
  // Without the team row the last row is 2.
  if (!team && f.GameMenuRow == 3) f.GameMenuRow = 2;
}

void DrawVoteLine() {
  const VoteState& vote = Vote();
  const uint32_t now = Frame().FrameTime;
  // The signed difference keeps working when the millisecond counter wraps: a deadline of 0x100
  // seen at 0xFFFFFF00 is still 512 ms ahead. Past this test the unsigned subtraction below cannot
  // underflow.
  if (!vote.VoteActive || static_cast<int32_t>(vote.VoteDeadline - now) <= 0) return;
  // Rounded down, so 1500 ms left shows 1, and 0 covers the whole final second.
  const uint32_t seconds = (vote.VoteDeadline - now) / 1000;
  const std::string_view text = vote.VoteText.View();
  const char* choose = vote.VoteCast ? "" : "^7   Choose  ^2YES^7(F1) or  ^2NO^7(F2)";
  DrawCenteredText(
      FormatFixed<320>("^2VOTE ^7(%u): ^5%.*s%s", static_cast<unsigned>(seconds), Len(text), text.data(), choose)
          .View(),
      37, kFontBold);
  // The vote fails in its last second.
  if (seconds == 0 && NetworkRole() == NetRole::kServer) NetPort().CancelVote();
}

void DrawAwaitingGameState() {
  if (ControlFrame().AwaitingGameState == 0) return;
  CentredPlain("AWAITING GAME STATE", Frame().PowerGraph.Height / 2 - 8, kFontLarge, kTextWhite);
}

void DrawConnectionNotice() {
  if (!ControlFrame().ConnectionInterrupted) return;
  auto& f = Frame();
  auto& g = f.PowerGraph;
  // The leading spaces push the visible words right of centre, away from the icon on the left.
  CentredPlain("      Connection Interrupted", g.Height / 2 - 8, kFontLarge, kTextWhite);
  const int x = ScaleX(200), y = g.Height / 2 - 12;
  g.DrawColored(Img(IMG_24X24), x, y, 0xFFFFFFFFu, 5, 0x102);
  // The icon is drawn twice, first opaque and then with this varying alpha. A GlowValue of 250
  // gives 125 - 75 = 50; the mask keeps the result to one byte before it is shifted above the
  // white.
  const uint32_t alpha = static_cast<uint32_t>((static_cast<int>(f.GlowValue) >> 1) - 75) & 0xFFu;
  g.DrawColored(Img(IMG_24X24), x, y, alpha << 24 | 0xFFFFFFu, 5, 0x103);
}

}  // namespace vrl
