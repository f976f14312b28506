/*
 * Puts the game world back to its starting state: ResetWorld calls the reset routine of one module
 * after another, then replaces the two remaining shared objects with new ones.
 */
#include "game/world/world_reset.h"

#include "common/game_math.h"
#include "game/world/aim_input.h"
#include "game/world/combat.h"
#include "game/world/console_print.h"
#include "game/world/ctf.h"
#include "game/world/domination.h"
#include "game/world/game_objects.h"
#include "game/world/game_vars.h"
#include "game/world/map_grid.h"
#include "game/world/map_search.h"
#include "game/world/match_end.h"
#include "game/world/match_state.h"
#include "game/world/player_io.h"
#include "game/world/players.h"
#include "game/world/spawning.h"
#include "game/world/world_services.h"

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
  // Assigned through the returned references, so callers holding a reference to either object see
  // the default values instead of a dangling object.
  Vars() = GameVars{};
  MapSearch() = MapSearchState{};
}

}  // namespace vrl
