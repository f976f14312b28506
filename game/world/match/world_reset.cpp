/*
 * Restores the world by running each subsystem's own reset and then replacing the two remaining
 * states, the game variables and the map search, with fresh objects.
 */
#include "game/world/match/world_reset.h"

#include "common/game_math.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_search.h"
#include "game/world/match/ctf.h"
#include "game/world/match/domination.h"
#include "game/world/match/match_end.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/aim_input.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

void ResetWorld() {
  ResetWorldServices();
  ResetPlayerIo();  // input and control frame
  ResetPlayers();
  ResetGameObjects();
  ResetConsolePrint();
  ResetMatchState();
  ResetMatchFlow();
  ResetMatchEnd();
  ResetCtf();
  ResetDomination();
  ResetLoadedMap();
  ResetSpawns();
  ResetAimKeys();
  // Assigning a newly built object brings back the member initialisers, so a field added to either
  // struct is reset without a change here.
  Vars() = GameVars{};
  MapSearch() = MapSearchState{};
}

}  // namespace vrl
