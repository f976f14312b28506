// Player-state synchronisation, the sending side: every `sync` frames a
// client sends its own players' states to its server, and a server sends
// its own players' states to everybody, or, when two or more entries are
// due, one bundle of the other players' states to each client.
//
// A server's bundles: each client is sent one entry for every other
// player, each spectator one entry for every player. Whether a player's
// entry is short or full is decided once per frame, before any bundle is
// built, so every receiver that needs a changed vertical state gets the
// full entry. (A bundle that carried, for the k-th client, the entries
// built for the clients before it as well would send the second client
// twice what the others get, and would leave the later clients only short
// entries once it outgrew one message.) Eight entries at most: a bundle
// always fits one message.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;

// Once per game frame, just before the queue is flushed.
void SyncFrame();
// Over all remote players, the number of other occupied slots: the entries
// of one bundle pass.
uint8_t CountSyncTargets();
// Server: the bundles of this frame to each remote player and to the
// spectators that receive.
void SendUpdateBundles();
// Server: a player reported alive whose health is at most 0 is told so
// (MMP_DEADSYNC) in three cases of four.
void SendDeadSync(int slot, uint16_t state_bits);

// The state the sender keeps: the frame counter, and per slot the y and
// dy of the player's last full update (which decide between a short and a
// full update).
struct SyncState {
  uint8_t SyncCounter = 0;
};
SyncState& Sync();
// Whether the player's vertical state equals the one last sent in a full
// update; remembering it when a full update is packed.
bool VerticalStateUnchanged(int slot, const Tplayer& p);
void RememberVerticalState(int slot, const Tplayer& p);
// Tests: the state of a fresh start.
void ResetPlayerSync();

}  // namespace vrl
