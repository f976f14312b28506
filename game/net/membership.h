// The player slots and the spectator list as network play keeps them:
// finding a remote player by id or by sender, taking a player or a
// spectator out of the match (a server then forgets that the peer there
// receives), and a server's memory of the frags of players who left.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/world/players/players.h"

namespace vrl {

// The occupied slot whose player has this id; -1 when none.
int SlotOfPlayerId(uint16_t dxid);
// The occupied slot of a remote player at exactly this address and port;
// -1 when none.
int SlotOfSender(const std::string& address, uint16_t port);
// Server: the message names a player that is not the sender's own (or no
// player at all). A server acts on such a message only from the named
// player's address and port; a client takes its server's word.
bool SenderMayNamePlayer(uint16_t dxid, const std::string& address, uint16_t port);
// The spectator at exactly this address and port; -1 when none.
int SpectatorAt(const std::string& address, uint16_t port);
uint8_t OccupiedSlotCount();

// Takes the player in `slot` out of the match on this side: the line
// name + `suffix`, the teleport flash, the demo record, the plug-in's
// event, the slot emptied and (server) the lobby's count. `left`: the
// player left on purpose, so a server's flag carrier drops the flag and
// the frags are remembered for a return.
void TakeOutPlayer(int slot, const std::string& suffix, bool left);
// Takes the spectator at `index` of the list off it, with the line and
// the record of a spectator's leave under `name`.
void TakeOutSpectator(size_t index, std::string name);
// Server: no player or spectator is at address:port any more (it left,
// was kicked, dropped or refused). What is queued for it goes at once,
// then its proof of receipt is forgotten: a join from there must prove
// again that it receives. Does nothing while a player or a spectator is
// still there.
void PeerDeparted(const std::string& address, uint16_t port);
// Server: the player in `slot` was silent too long: MMP_DROPPED to all,
// then taken out as one who left (its flag dropped first, its frags kept).
void DropPlayerByTimeout(int slot);

// While a demo is recorded: the player's arrival (DDEMO_ADDPLAYER).
void RecordNewPlayer(const Tplayer& p);
// A spectator's arrival or leave: the console line, and the record while a
// demo is recorded (a server's and a demo's playback alike).
void AnnounceSpectator(const std::string& name, bool joined);

// Server: remembers a departed player's frags (above 0 only); a player
// who returns with the same name and model takes them back once.
void RememberDroppedPlayer(const std::string& name, const std::string& model, int32_t frags);
bool TakeDroppedPlayer(const std::string& name, const std::string& model, int32_t& frags);
void ClearDroppedPlayers();

}  // namespace vrl
