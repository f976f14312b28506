// The player and combat messages where a server decides: vitals, damage
// and deaths, respawn requests and respawns, pushes, rewards, and names,
// models and teams. A client shows the server's result; a server takes a
// client's request only for that client's own player.
#pragma once
#include "game/protocol/protocol.h"

namespace vrl {

void RegisterCombatHandlers();

// A respawn at the cell a server chose.
void ApplyRespawnEvent(const RespawnMsg& msg);
// A player's new name, model or team, as the other machines and a demo's
// playback show it: the console line, the change, the model chosen again.
struct Tplayer;
void ApplyRename(Tplayer& p, const RenameMsg& msg);
void ApplyModelChange(Tplayer& p, const ModelChangeMsg& msg);
void ApplyTeamChange(Tplayer& p, uint8_t team);

}  // namespace vrl
