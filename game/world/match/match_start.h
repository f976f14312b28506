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
#include "game/world/map/map_grid.h"
#include "game/world/state/match_state.h"

namespace vrl {

// Most map-rotation draws of one PickRandomMap before it gives up.
constexpr int kMaxRotationDraws = 256;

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

}  // namespace vrl
