// The running vote as every program keeps it: the line voted on, when its
// time is up, whether this program's player has voted, and the percentage
// that passes it. Network play owns and changes it; the match overlay
// shows it.
#pragma once
#include <cstdint>

#include "common/short_string.h"

namespace vrl {

struct VoteState {
  uint8_t VoteActive = 0;
  ShortString<255> VoteText;
  uint32_t VoteDeadline = 0;  // tick count in milliseconds
  uint8_t VoteCast = 0;       // this program's player voted or called the vote
  uint8_t VotePercent = 0;    // sv_vote_percent when the vote started
};

VoteState& Vote();

}  // namespace vrl
