// When a match begins and ends by the clock: the warm-up countdown with its
// banners and three-two-one-fight sounds, which restarts the map when it
// runs out; the five-minute and one-minute warnings; the time limit with
// overtime and sudden death; and after the end the server's move to the
// next map 15 seconds later and the vote tally once a second. Frag,
// capture and domination limits are checked by their own rules.
#pragma once
#include <cstdint>

#include "game/world/steps/match_time.h"

namespace vrl {

// Milliseconds from the end of a match to the server's map change.
constexpr uint32_t kMapChangeDelay = 15000;

struct MatchFlowFrameState {
  uint8_t OvertimeBanner = 0;    // frames the overtime banner stays
  int32_t RecordedOvertime = 5;  // minutes of the last overtime record of the played demo
  uint32_t NextVoteCheck = 0;    // FrameTime after which the vote is tallied next
};
MatchFlowFrameState& MatchFlowFrame();

// Whether the countdown and the clock shown are the server's: on a client,
// and in the playback of a demo that a client recorded.
bool ShowsServerCountdown();

// Server duties after the end of a match (map change) and of a vote.
void ServerMatchDuties();
// Time limit, overtime and sudden death, every frame (TimeLimitRule,
// match_time.h); an overtime shows its banner.
void TimeLimitFrame();
// The "Press F10" hint of a long warm-up.
void DrawStartHint();
// The warm-up banner, its server duties, sounds and countdown.
void WarmupFrame();
// The sudden-death and overtime banners and the map-change bar.
void DrawMatchBanners();
// The overtime banner for 200 frames; recorded_minutes of 0 or more are a
// played demo's, shown in place of the setting.
void ShowOvertimeBanner(int recorded_minutes);

void ResetMatchFlowFrame();  // tests

}  // namespace vrl
