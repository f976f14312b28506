// Player-state synchronisation, the sending side: every `sync` frames a
// client sends its own players' states to its server, and a server sends
// its own players' states to everybody, or, when two or more entries are
// due, one bundle of the other players' states to each client.
//
// Bundles are built cumulatively: the buffer is not emptied between the
// remote players, so the k-th client's bundle carries the entries built for
// the first k clients, and every spectator receives each of these bundles.
// A message holds at most kMaxMessageBytes, so the cumulative bundle is
// split where it outgrows that: a client's bundle carries the passes built
// so far while they fit one message, and from then on only the entries of
// its own pass (which name every other player once). Every message stays
// within the limit and no entry a client needs is lost.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;

// Once per game frame, just before the queue is flushed.
void SyncFrame();
// Over all remote players, the number of other occupied slots: the entries
// of one bundle pass.
uint8_t CountSyncTargets();
// Server: the bundles of this frame to each remote player and spectator.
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
