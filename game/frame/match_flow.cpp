/*
 * Carries the match through warm-up, overtime and the wait after its end, and draws the banners of
 * these phases. The phase is held in shared state: warmupleft counts the warm-up down in frames,
 * and MatchOver with MatchEndTime marks the end. WarmupFrame draws and plays its cues from the
 * present count before lowering it, and DrawMatchBanners stays silent until that count is 0.
 * Overtime, whether found by the time limit or announced through ShowOvertimeBanner, sets a
 * counter of 200 that the drawing uses up.
 */
#include "game/frame/match_flow.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/game_math.h"
#include "game/frame/camera.h"
#include "game/frame/color_text.h"
#include "game/frame/fixed_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_end.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/steps/match_time.h"

namespace vrl {

namespace {

// Font index of the large banner font.
constexpr int kBannerFont = 6;

int OccupiedSlots() {
  int n = 0;
  for (int slot = 0; slot < kMaxPlayers; ++slot) n += Player(slot) != nullptr ? 1 : 0;
  return n;
}

// Milliseconds from `from` to `to`, wrap-safe.
int32_t Elapsed(uint32_t from, uint32_t to) { return static_cast<int32_t>(to - from); }

using BannerText = FixedText<64>;

template <typename... Args>
BannerText FormatBanner(const char* format, Args... args) {
  return FormatFixed<64>(format, args...);
}

void DrawBannerText(std::string_view text, int y, uint32_t colour) {
  const int x = Frame().PowerGraph.Width / 2 - ColorTextWidth(text, kBannerFont) / 2;
  DrawPlainText(text, x, y, kBannerFont, colour);
}

void DrawScreenCentred(std::string_view text, uint32_t colour) {
  DrawBannerText(text, Frame().PowerGraph.Height / 2 - 8, colour);
}

BannerText OvertimeText(int32_t minutes) {
  return minutes > 1 ? FormatBanner("Overtime +%d minutes", static_cast<int>(minutes))
                     : FormatBanner("%s", "Overtime +1 minute");
}

}  // namespace

// A playback of a demo that a client recorded counts as a client too, so the warm-up banner takes
// the server's number rather than one worked out from warmupleft.
bool ShowsServerCountdown() {
  return NetworkRole() == NetRole::kClient || MatchFlow().DemoRecordedRole == RoleByte(NetRole::kClient);
}

MatchFlowFrameState& MatchFlowFrame() {
  static MatchFlowFrameState s;
  return s;
}

void ResetMatchFlowFrame() { MatchFlowFrame() = MatchFlowFrameState{}; }

void ServerMatchDuties() {
  if (NetworkRole() != NetRole::kServer) return;
  const uint32_t now = Frame().FrameTime;
  auto& end = MatchEnd();
  if (MatchFlow().MatchOver && Elapsed(end.MatchEndTime, now) > static_cast<int32_t>(kMapChangeDelay)) {
    // When no random map is picked, the match is restarted instead.
    if (!PickRandomMap()) WorldToConsole().RestartMatch();
    // Starting the delay anew keeps this from firing again on the next frame if the match is still
    // over.
    end.MatchEndTime = now;
  }
  auto& state = MatchFlowFrame();
  // The comparison is strict: a check at 5000 sets the next to 6000, so it runs at 6001 at the
  // earliest.
  if (NetPort().VoteActive() && Elapsed(state.NextVoteCheck, now) > 0) {
    NetPort().VoteFrame();
    state.NextVoteCheck = now + 1000;
  }
}

void TimeLimitFrame() {
  if (TimeLimitRule() == TimeLimitOutcome::kOvertime) MatchFlowFrame().OvertimeBanner = 200;
}

void DrawStartHint() {
  const auto& v = Vars();
  // At 50 frames to a second, the hint needs more than 20 seconds of warm-up left, and it waits
  // until the map information has timed out.
  if (MatchFlow().MapInfoTimer != 0 || !RunsRules(NetworkRole()) || Match().warmupleft <= 1000) return;
  if (!v.allowmapschangebg || OccupiedSlots() < 2) return;
  // The cosine makes the hint come and go: it is below -0.9 for about 6.9 seconds in each cycle of
  // about 47.8 seconds.
  if (std::cos(Frame().FrameTime / 7600.0) < -0.9) DrawCenteredText("^b^3Press ^5F10 ^3to start game", 37, 1);
}

void WarmupFrame() {
  auto& m = Match();
  if (m.warmupleft < 1) return;
  const auto& v = Vars();
  const bool team_game = IsTeamGame();
  const NetRole role = NetworkRole();
  const bool both_teams = CountRedPlayers() > 0 && CountBluePlayers() > 0;
  int c = OccupiedSlots();
  // From here c is no longer a plain count: 9 means enough players, which skips the two waiting
  // texts for 0 and 1 and passes the player test before the countdown. The test for both teams is
  // separate and still applies.
  if (v.gametype == GT_TRIXARENA || m.warmupleft <= 250) c = 9;

  // Banner.
  const char* prefix = std::cos(Frame().FrameTime / 2600.0) < 0 ? "^b" : "";
  if (c == 0) {
    DrawCenteredText(FormatBanner("%sWaiting for players", prefix).View(), 15, 4);
  } else if (c == 1) {
    DrawCenteredText(FormatBanner("%sWaiting for opponent", prefix).View(), 15, 4);
  } else if (team_game && !both_teams) {
    DrawCenteredText(FormatBanner("%sWaiting for opponents", prefix).View(), 15, 4);
  } else {
    // At 250 frames left this gives 6, at 249 it gives 5, and at 1 it gives 1.
    int32_t n = (m.warmupleft + 50) / 50;
    if (ShowsServerCountdown()) n = ServerCountdown();
    DrawBannerText(FormatBanner("Match starts in: %d", static_cast<int>(n)).View(), 15, kTextWhite);
  }

  if (role == NetRole::kServer) {
    if (m.warmupleft == 100) AutoJoinTeam();
    if (m.warmupleft == 1) BroadcastMatchStart();
  }
  // The cues match exact counts: 150, 100 and 50 frames are three, two and one seconds before the
  // start, and 1 is the last frame of warm-up.
  switch (m.warmupleft) {
    case 150:
      PlaySoundAt(SND_THREE, 0, 0);
      break;
    case 100:
      PlaySoundAt(SND_TWO, 0, 0);
      break;
    case 50:
      PlaySoundAt(SND_ONE, 0, 0);
      break;
    case 1:
      PlaySoundAt(SND_FIGHT, 0, 0);
      Hud().BarFlash1 = 0;
      Hud().BarFlash2 = 0;
      if (!m.DemoPlaying) RestartMap();
      break;
    default:
      break;
  }

  // Count down: a live game (or a playback of a demo recorded live) waits
  // for two players, and in team games for both teams, until its last five
  // seconds.
  const bool source = m.DemoPlaying || MapInfo().DemoVersion == 0;
  // Both the present role and the role stored from the demo must be ones that run the rules;
  // otherwise the count is left untouched here.
  if (!source || !RunsRules(role) || !RunsRules(static_cast<NetRole>(MatchFlow().DemoRecordedRole))) return;
  if (c < 2 && m.warmupleft > 250) return;
  if (team_game && !both_teams) return;
  // RestartMap may have run since the test at the top, so the count is tested again before it is
  // lowered.
  if (m.warmupleft > 0) --m.warmupleft;
}

void DrawMatchBanners() {
  if (Match().warmupleft != 0) return;
  auto& flow = MatchFlow();
  auto& state = MatchFlowFrame();
  // Both banner counters fall once per call, so their length is measured in drawn frames, not in
  // milliseconds.
  if (flow.gamesudden > 0) {
    --flow.gamesudden;
    DrawScreenCentred("Sudden Death!", kTextRed);
  }
  if (state.OvertimeBanner > 0) {
    --state.OvertimeBanner;
    // A playback shows the minutes stored by ShowOvertimeBanner, since sv_overtime is this
    // machine's own setting.
    DrawScreenCentred(OvertimeText(Match().DemoPlaying ? state.RecordedOvertime : Vars().sv_overtime).View(), kTextRed);
  }
  const uint32_t now = Frame().FrameTime;
  const int32_t since = Elapsed(MatchEnd().MatchEndTime, now);
  if (flow.MatchOver && !Camera().DemoLoaded && since >= 0 && since < static_cast<int32_t>(kMapChangeDelay)) {
    // The bar grows by 50 pixels in 15000 ms, starting at x 590: after 7500 ms it is 25 wide.
    const int width = static_cast<int>(Round(since * 50.0 / 15000.0));
    Frame().PowerGraph.FillRect(590, 0, width, 16, 0x77FFFFFF, 0x103);
  }
}

void ShowOvertimeBanner(int recorded_minutes) {
  auto& state = MatchFlowFrame();
  // A negative argument keeps the minutes stored earlier and only starts the banner.
  if (recorded_minutes >= 0) state.RecordedOvertime = recorded_minutes;
  state.OvertimeBanner = 200;
}

}  // namespace vrl
