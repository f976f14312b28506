// What the match rules decide as the clock runs: the once-a-second rules
// of a living player (health and armour above 100 wear off, regeneration
// heals, powerup timers count down and warn, a player under water
// drowns), the five-minute and one-minute warnings, and the time limit
// with overtime and sudden death. The frame's clock step (match_clock.h)
// and its flow steps (match_flow.h) run them and show what they decide.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;

// Per-player rules of the second's duties.
void WearOff(Tplayer& p);
void Regenerate(Tplayer& p);
void CountPowerups(Tplayer& p);
void Drown(Tplayer& p);

// Five-minute and one-minute warnings (after the clock step): sounded,
// sent to the clients by a server and recorded.
void TimeWarnings();

// Time limit, overtime and sudden death, every frame. What happened, so
// that the frame can show its banner.
enum class TimeLimitOutcome : uint8_t { kNone, kOvertime, kSuddenDeath, kMatchEnded };
TimeLimitOutcome TimeLimitRule();

}  // namespace vrl
