// A server's side of joining: the join request and its answer, players and
// spectators coming and going. Every message that adds a player or a
// spectator is held to the same limits (bans, free slots, spectators
// allowed, one player or spectator per address and port), and the answers
// to any one address are limited per time window (join_guard.h). A
// player or a spectator joins only from an address that has proven it
// receives (receipt_proof.h): a join from any other waits a few seconds
// for that proof, the server asking for it meanwhile, and is then
// dropped. A peer refused, like a player or spectator gone, has that
// proof forgotten (PeerDeparted, membership.h). A player's join from the
// address and port of a player is a resend when it carries that player's
// join token, whatever name and model it carries; a player's join from
// there with another token comes from a program started again, so the
// old player is dropped as by the time-out (its frags kept) and the join
// is taken as any join. The slot of the player there counts as free for
// it, so a full server lets the program started again back in.
#pragma once
#include <cstdint>
#include <string>

#include "game/protocol/protocol.h"
#include "game/world/players/players.h"

namespace vrl {

// The MMP_PLAYERINFO describing a player (the server's own players at
// "0.0.0.0"), with the join token given.
PlayerInfoMsg PlayerInfoOf(const Tplayer& p, uint16_t token);

// MMP_PLAYERINFO describing every occupied slot, to all; the copy that
// describes the player at slot `newcomer` carries `token`.
void SendPlayerInfoToAll(int newcomer, uint16_t token);

// Server: the join that waits for address:port, if any, is taken now that
// the address has proven it receives.
void AdmitHeldJoin(const std::string& address, uint16_t port);
// Server, once per frame: joins that waited too long are dropped.
void ExpireHeldJoins();
// Forgets every waiting join (a new game, tests).
void ClearHeldJoins();

void RegisterJoinServerHandlers();

}  // namespace vrl
