// The scoreboards, shown while the scoreboard key is held and the console
// is closed: the players ranked by frags (redone at most once a second),
// drawn either as the full board (team score lines, a table of names,
// frags and pings) or, with ch_qwscoreboard on, as the compact panel.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrl {

// Rebuilds the ranking (FrameState::RankList): every occupied slot by
// frags, highest first; equal frags keep slot order, lower slot first.
void RankPlayers();
// The frame's scoreboard step: re-ranks when due, then draws one board.
void DrawTeamScoreboard();
// The compact panel.
void DrawScoreboard();

// The centred team lines above the full board: the frag sums of both
// teams (score) and, in capture the flag and domination, the team scores
// above them (upper, else empty), with the panel behind them. False in
// games without teams.
struct TeamLineTexts {
  int panel_top = 0, panel_height = 0;
  char score[128] = {};
  char upper[128] = {};
};
bool TeamScoreLines(TeamLineTexts& out);

// The line under the full board once the match is over: the match time
// at which it ended, as minutes and seconds. False while the match runs.
bool MatchEndLine(char* out, size_t size);

// The colour word ($AABBGGRR) of a team's mark: blue for team 0, red for
// team 1, yellow for anything else.
uint32_t TeamMarkColour(uint8_t team, uint32_t alpha);

}  // namespace vrl
