// The map and game commands of the console: map (load a map and start or
// change the match), give, kill and p2kill (local game cheats), restart,
// ready, join, disconnect, leavearena, nextmap, gametype, teamscore,
// brickreplace, loadbrickpallette, savelog, bar2assign and r_gamma. Their
// network paths (the messages a client or server sends) go through the
// world services.
#pragma once
#include <cstdint>
#include <string_view>

namespace vrl {

// Game-type word of "map" (word 2) to its game type; -1 for a word that
// names none (the empty word included).
int GameTypeFromWord(std::string_view word);

// The restart command's routine: the match of the loaded map starts again,
// refused (with its message) during demo playback, on a client and without
// a game. The quiet form is the one the rules and the in-game menu run, as
// a console line run quietly would be (QuietOutput and NoHistory set for
// the call and cleared after it).
void RestartMatch();
void RestartMatchQuietly();

// Puts the commands into the console's handler table.
void RegisterGameCommands();

}  // namespace vrl
