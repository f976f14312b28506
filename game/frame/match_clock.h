// The match clock and its once-per-second duties. The clock counts game
// frames 0..50 and whole seconds: the frame that finds 50 runs the second's
// duties, then starts the next second, so one clock second lasts 51 frames.
// The duties differ by network role: powerup timers count down and warn,
// regeneration heals, health and armour above 100 wear off, players under
// water drown; a server drops silent players and sends vitals and the
// clock; a client sends its ping. Nothing runs once the match is over.
#pragma once
#include <cstdint>

#include "game/world/steps/match_time.h"

namespace vrl {

struct Tplayer;

// A remote player silent for more frames than this is dropped.
constexpr uint16_t kSilentDropFrames = 750;
// A client's players show this ping once the server stops answering.
constexpr uint32_t kPingTimeoutMs = 2500;

struct MatchClockState {
  uint32_t PingSentTime = 0;   // FrameTime of the client's last ping request
  uint32_t PingReplyTime = 0;  // FrameTime of the last answer (set by the network code)
};
MatchClockState& MatchClock();

// The clock step of one game frame: the client ping time-out, the clock,
// and on the frame that completes a second the second's duties. Nothing
// while the match is over.
void MatchClockFrame();
// The second's duties alone (GameFrames is 50 while they run).
void SecondDuties();

void ResetMatchClock();  // tests

}  // namespace vrl
