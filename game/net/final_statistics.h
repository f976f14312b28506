// A client's end of a match waits for the final statistics. The server
// sends one statistics message per player before the match end, all
// acknowledged, but in several bundles that are delivered in no order: the
// end may arrive before some of them. The client ends its match (and prints
// its score table) once every player's statistics are in, or when the
// server's resends of them must have run out.
#pragma once
#include <cstdint>

#include "game/net/reliable_delivery.h"

namespace vrl {

// The longest wait for missing statistics: the last resend a server can
// make of a bundle leaves within this time of the first.
inline constexpr uint32_t kStatisticsWaitMs = 8 * kMaxRecordedDelay;

// The statistics of the player in `slot` arrived (already taken in); ends
// a held match when they were the last missing.
void NoteFinalStatistics(int slot);
// The server ended the match: ends it now when the statistics of every
// player arrived, or when it is the end a newcomer to a match already over
// gets (reason 4, without statistics); else holds the end until they are
// in or kStatisticsWaitMs has passed. A second end while one is held
// changes nothing.
void EndMatchAfterStatistics(uint8_t reason);
// Once a frame: ends a held match whose wait has run out.
void HeldMatchEndFrame();
// A match start, a restart and a new game forget the statistics seen and a
// held end.
void ForgetFinalStatistics();

}  // namespace vrl
