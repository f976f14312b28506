#include "game/net/final_statistics.h"

#include <bitset>

#include "common/game_math.h"
#include "game/frame/frame_state.h"
#include "game/world/events/event_apply.h"
#include "game/world/match/match_start.h"
#include "game/world/players/players.h"

namespace vrl {

namespace {

struct FinalStatisticsState {
  std::bitset<kMaxPlayers> seen;  // by slot
  uint8_t held_reason = 0;        // 0: no end held
  uint32_t held_until = 0;        // FrameTime
};

FinalStatisticsState& FinalStatistics() {
  static FinalStatisticsState state;
  return state;
}

bool EveryPlayerSeen() {
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Player(slot) != nullptr && !FinalStatistics().seen[slot]) return false;
  return true;
}

void EndNow(uint8_t reason) {
  ForgetFinalStatistics();
  if (!MatchFlow().MatchOver) ApplyMatchEnd(reason, EventFrom::kServer);
}

}  // namespace

void NoteFinalStatistics(int slot) {
  auto& s = FinalStatistics();
  if (slot < 0 || slot >= kMaxPlayers) return;
  s.seen.set(static_cast<size_t>(slot));
  if (s.held_reason != 0 && EveryPlayerSeen()) EndNow(s.held_reason);
}

void EndMatchAfterStatistics(uint8_t reason) {
  auto& s = FinalStatistics();
  if (s.held_reason != 0) return;
  // A newcomer to a match already over is told so with the trick arena's
  // reason, which no network match ends by, and gets no statistics.
  if (reason == END_TRIXFINISH || EveryPlayerSeen()) {
    EndNow(reason);
    return;
  }
  s.held_reason = reason;
  s.held_until = Frame().FrameTime + kStatisticsWaitMs;
}

void HeldMatchEndFrame() {
  const auto& s = FinalStatistics();
  if (s.held_reason != 0 && TickAfter(Frame().FrameTime, s.held_until)) EndNow(s.held_reason);
}

void ForgetFinalStatistics() { FinalStatistics() = FinalStatisticsState{}; }

}  // namespace vrl
