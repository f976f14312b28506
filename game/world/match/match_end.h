// The end of a match and the lead announcer: EndMatch freezes the rules,
// tells the clients, prints the scores and every player's statistics and
// raises the statistics page; UpdateLeadAnnouncer tells the local player by
// sound whether he (or his team) took, lost or tied the lead; IsScoreTied
// decides whether a limit may end the match.
#pragma once
#include <cstdint>
#include <string>

#include "game/protocol/wire_values.h"

namespace vrl {

struct Tplayer;

// Tick count of the end of the last match (MatchOver is in MatchFlow()),
// and the match second of the end that the scoreboard shows: a client
// takes it from its server's clock messages, others from their own clock.
struct MatchEndState {
  uint32_t MatchEndTime = 0;
  uint16_t MatchEndSeconds = 0;
};
MatchEndState& MatchEnd();

// Ends the match; a client heads the report with the reason's line.
void EndMatch(uint8_t reason);
// The console line of a match end's reason (END_), or null for the trix
// arena's finish and any other value.
const char* EndReasonLine(uint8_t reason);
void UpdateLeadAnnouncer();
bool IsScoreTied();

// Pieces of the printed report, for the report and its tests.
// The game type's short name in the score header ("DM", "CTF", ..., "-").
const char* GameTypeShortName(uint8_t gametype);
// Accuracy of hits out of shots in whole percent, halves to even; "0%"
// when no shot was fired.
std::string AccuracyText(uint16_t hits, uint16_t shots);
// The date and time of the score header: "YYYY-MM-DD HH:MM" in local time.
std::string ReportDateTime();

void ResetMatchEnd();  // tests

}  // namespace vrl
