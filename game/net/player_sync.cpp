#include "game/net/player_sync.h"

#include "common/game_math.h"
#include "game/net/connection_watch.h"
#include "game/net/net_state.h"
#include "game/net/player_sync_codec.h"
#include "game/net/spectator_watch.h"
#include "game/protocol/protocol.h"
#include "game/protocol/variable_messages.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// The vertical state of a slot's player when its last full update left;
// the handle tells whether the slot still holds that player.
struct LastSent {
  PlayerHandle who;
  double y = 0, dy = 0;
};

struct SyncGlobals {
  SyncState state;
  LastSent last[kMaxPlayers];
};

SyncGlobals& G() {
  static SyncGlobals g;
  return g;
}

// The player's update as a bundle entry: short when its vertical state is
// the one last sent, else full (and remembered).
UpdateEntry EntryOf(int slot, Tplayer& p) {
  UpdateEntry e;
  e.full = !VerticalStateUnchanged(slot, p);
  if (e.full) {
    e.full_update = PackFullUpdate(p);
    RememberVerticalState(slot, p);
  } else {
    e.short_update = PackShortUpdate(p);
  }
  return e;
}

bool Append(UpdateBundleMsg& bundle, const UpdateEntry& e) {
  return e.full ? bundle.Add(e.full_update) : bundle.Add(e.short_update);
}

void SendUpdateBundle(const UpdateBundleMsg& bundle, const Tplayer* to) {
  if (to != nullptr) {
    SendToPlayer(*to, bundle);
    return;
  }
  for (const TSpectator& s : Net().Spectators) SendToAddress(s.address, s.port, bundle);
}

// The players steered here, each to all (server) or to the server.
void SendOwnPlayers(bool server) {
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (p == nullptr || p->remote) continue;
    if (p->dead != 0 && p->dx == 0 && p->dy == 0) continue;  // at rest: nothing new to tell
    const UpdateEntry e = EntryOf(slot, *p);
    const auto send = [server](const auto& update) {
      if (server) SendToAll(update);
      else SendToHost(update);
    };
    if (e.full) send(e.full_update);
    else send(e.short_update);
  }
}

}  // namespace

SyncState& Sync() { return G().state; }

bool VerticalStateUnchanged(int slot, const Tplayer& p) {
  const LastSent& l = G().last[slot];
  return l.who.Get() == &p && l.dy == p.dy && l.y == p.y;
}

void RememberVerticalState(int slot, const Tplayer& p) {
  LastSent& l = G().last[slot];
  l.who = PlayerHandle::Of(&p);
  l.y = p.y;
  l.dy = p.dy;
}

uint8_t CountSyncTargets() {
  int occupied = 0, remote = 0;
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (const Tplayer* p = Player(slot)) {
      ++occupied;
      if (p->remote) ++remote;
    }
  return static_cast<uint8_t>(remote * (occupied - 1));
}

void SendUpdateBundles() {
  // Whether each slot's entry is short or full is decided once, so every
  // receiver is sent the vertical state that changed.
  UpdateEntry entries[kMaxPlayers];
  bool occupied[kMaxPlayers] = {};
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot)) {
      occupied[slot] = true;
      entries[slot] = EntryOf(slot, *p);
    }
  // Each client, every other player; the spectators, every player. At
  // most eight entries: always one message.
  for (int to = -1; to < kMaxPlayers; ++to) {
    const Tplayer* client = to >= 0 ? Player(to) : nullptr;
    if (to >= 0 && (client == nullptr || !client->remote)) continue;
    if (to < 0 && Net().Spectators.empty()) continue;  // nobody to build it for
    UpdateBundleMsg bundle;
    for (int slot = 0; slot < kMaxPlayers; ++slot)
      if (occupied[slot] && slot != to) Append(bundle, entries[slot]);
    SendUpdateBundle(bundle, client);
  }
}

void SendDeadSync(int slot, uint16_t state_bits) {
  if (NetworkRole() != NetRole::kServer) return;
  const Tplayer* p = Player(slot);
  if (p == nullptr || p->health > 0 || !ReportsAlive(state_bits)) return;
  if (Random(4) == 0) return;
  DeadSyncMsg m;
  m.player = p->dxid;
  SendToPlayer(*p, m);
}

void SyncFrame() {
  WatchConnection();
  const NetRole role = NetworkRole();
  if (role == NetRole::kLocal) return;
  if (role == NetRole::kClient && ControlFrame().ConnectionInterrupted) return;
  SyncState& s = Sync();
  if (role == NetRole::kServer) WatchSpectators();
  if (s.SyncCounter > 1) --s.SyncCounter;
  else s.SyncCounter = Vars().sync;
  if (s.SyncCounter != 1) return;
  if (role == NetRole::kServer && CountSyncTargets() >= 2) {
    SendUpdateBundles();
    return;
  }
  SendOwnPlayers(role == NetRole::kServer);
}

void ResetPlayerSync() { G() = SyncGlobals{}; }

}  // namespace vrl
