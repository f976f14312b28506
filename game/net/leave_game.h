// Ending a network game, joining's share: the leave message before the
// slots are emptied, and afterwards the membership state cleared.
#pragma once

namespace vrl {

// Before the players are removed: a server tells all the host left, a
// spectator client and a player client tell the server they left; then a
// new join token is drawn.
void LeaveGame();
// After the game ended: the spectators, the wait for the game state, a
// pending connect and the remembered frags are gone.
void EndMembership();

}  // namespace vrl
