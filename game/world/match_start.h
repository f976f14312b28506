// The start of a match on a loaded map, its restart, and the server's map
// rotation: StartGame checks the map against the game type and creates the
// players this program owns (or asks the server to be let in), RestartMap
// starts the same map afresh keeping the players, ResetMapState returns
// items, game objects and special objects to their starting state, and
// PickRandomMap loads the next map of the rotation list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/protocol/game_type.h"
#include "game/world/map_grid.h"

namespace vrl {

// The console's fun modes (toggled by their words in a local game) and
// `god`; ResetFunModes clears them (and the setting psyhodelia).
struct FunModeFlags {
  uint8_t alienblaster = 0, comeonlady = 0, lolgrenade = 0, starbloom = 0, bloodrain = 0, bloodmonitor = 0;
  uint8_t bloodpunk = 0, magiclevel = 0, drunkrocket = 0, moon = 0, starwars = 0;
  uint8_t god = 0;
};

// The match's flow state.
struct MatchFlowState {
  uint16_t GameSeconds = 0;  // match clock: whole seconds
  uint8_t GameFrames = 0;    // and frames 0..50
  uint8_t MatchOver = 0;
  uint8_t SuddenDeath = 0, gamesudden = 0;
  uint16_t overtime = 0;       // overtime minutes added so far; many extensions pass 255
  int16_t TeamScores[2] = {};  // red first, blue second
  uint8_t LeadState = 0;
  uint8_t MapInfoTimer = 0;  // seconds the map info panel stays
  uint8_t DrawOrderFlip = 0;
  uint8_t SecondStatusBar = 0;  // the second local player's status bar is drawn
  uint8_t FollowedPlayer = 0, SecondFollowedPlayer = 1;
  uint8_t DemoRecordedRole = 0;  // the role byte of the playing demo's recorder
  // A client's copy of its server's match clock (whole seconds): set when
  // it joins and by every match-clock second the server sends, and by the
  // same records of a demo. A client shows this clock, not its own.
  uint16_t ServerClock = 0;
  uint32_t ClientSecondTime = 0;
  int32_t FragBarOwn = 0, FragBarBest = 0;
  uint8_t GameMenuRow = 0;
  uint8_t RestartPending = 0;    // a trix arena run finished during the slot loop
  uint8_t BrickReplaceCode = 0;  // 0 off; else wall bricks are drawn as this code
  uint8_t StatusBar2Shown = 1;   // demo playback: the second status bar is drawn
  uint8_t StatusBar2Player = 1;  // and shows this slot (bar2assign)
  FunModeFlags FunModes;
  std::vector<std::string> MapList;  // the rotation list, empty at start-up
};
namespace match_start_detail {
extern MatchFlowState g_match_flow;  // constant-initialised: usable at any time
}
// Inline: the drawing code reads the flow state at every cell and object.
inline MatchFlowState& MatchFlow() { return match_start_detail::g_match_flow; }

// Most map-rotation draws of one PickRandomMap before it gives up.
constexpr int kMaxRotationDraws = 256;

bool IsTeamGameType(uint8_t gametype);  // Teamplay, Capture The Flag, Domination
// Long name of a game type ("nul" for 1, 8, 9 and any other value), as the
// console's "gametype" and the map information show it.
const char* GameTypeName(uint8_t gametype);

// Whether a map can run a game type: every map needs a neutral respawn
// point, capture the flag and domination need their cells, and a hosted
// game refuses a trick arena map. The first refusal in that order.
enum class MapVerdict { kFits, kNoRespawn, kNotCtf, kNotDom, kTrixOnServer };
MapVerdict JudgeMap(const MapKindFacts& facts, uint8_t gametype, bool hosted);

bool ValidateMap();
// False when the map was refused (the refusal has ended the game).
bool StartGame();
void ResetGameState();
void ResetMapState();
void RestartMap();
void ResetFunModes();
bool LoadMapList();
bool PickRandomMap();
void BroadcastMatchStart();
void AutoJoinTeam();

// Whether the rotation list file name is a bare file name (no folder part,
// not "." or ".."): the only names LoadMapList reads.
bool IsBareFileName(const std::string& name);

void ResetMatchFlow();  // tests: the start values

}  // namespace vrl
