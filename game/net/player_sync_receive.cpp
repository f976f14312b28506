#include "game/net/player_sync_receive.h"

#include <cmath>
#include <string>

#include "common/game_math.h"
#include "game/net/join_server.h"
#include "game/net/membership.h"
#include "game/net/message_dispatch.h"
#include "game/net/net_state.h"
#include "game/net/player_sync.h"
#include "game/net/player_sync_codec.h"
#include "game/net/send_operations.h"
#include "game/protocol/protocol.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/effects.h"
#include "game/world/players/player_effects.h"
#include "game/world/players/player_physics.h"
#include "game/world/players/players.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/event_out.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

constexpr int kInfoRequestOdds = 10;  // a client asks in 1 case of 10

int RemoteSlotOf(uint16_t id) {
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (const Tplayer* p = Player(slot); p != nullptr && p->remote && p->dxid == id) return slot;
  return -1;
}

// A client asks now and then about an id it does not know; its own
// players' entries (bundles carry them) are no news to ask about. A player
// who joined asks nothing until its own player's description has come:
// bundles name it before that, and the answer, which never carries its
// join token, would make it a stranger to itself, one the description
// itself could no longer correct.
void AskForPlayer(uint16_t id) {
  if (NetworkRole() != NetRole::kClient) return;
  bool own_player_known = false;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    if (p->dxid == id) return;
    if (p->remote == 0) own_player_known = true;
  }
  if (!own_player_known && Vars().spectator == 0) return;
  if (Random(kInfoRequestOdds) != 0) return;
  PlayerInfoRequestMsg m;
  m.player = id;
  SendToHost(m);
}

// The fields both updates share.
struct UpdateFields {
  uint16_t player, dx, state;
  float x;
  uint8_t flags, angle;
};

// Everything but the vertical state, which a full update sets before.
void ApplyUpdate(int slot, const UpdateFields& u, bool no_side_effects) {
  Tplayer& p = *Player(slot);
  p.x = u.x;
  p.dx = UnpackVelocity(u.dx);
  // A client hears the players its server tells it of; a server hears a
  // remote player only by its proof of receiving (spectator_watch.h).
  if (NetworkRole() != NetRole::kServer) MarkHeard(p);
  if (p.health > 0) {
    p.fangle = u.angle;
    ApplyStateBits(p, u.state, u.flags);
  }
  ExtrapolatePlayer(slot);
  if (!no_side_effects) SendDeadSync(slot, u.state);
  DemoPort().WritePlayerState(slot);
}

UpdateFields FieldsOf(const FullUpdateMsg& m) { return {m.player, m.dx, m.state, m.x, m.flags, m.angle}; }
UpdateFields FieldsOf(const ShortUpdateMsg& m) { return {m.player, m.dx, m.state, m.x, m.flags, m.angle}; }

bool InsideMap(const FullUpdateMsg& m) { return PositionInsideMap(m.x, m.y); }
bool InsideMap(const ShortUpdateMsg& m) { return PositionInsideMap(m.x, 0); }
bool EntryInsideMap(const UpdateEntry& e) { return e.full ? InsideMap(e.full_update) : InsideMap(e.short_update); }

void ApplyUpdateMessage(const FullUpdateMsg& m) { ApplyFullUpdate(m, false); }
void ApplyUpdateMessage(const ShortUpdateMsg& m) { ApplyShortUpdate(m, false); }

// The dispatcher's handler of a single update of either kind; a server
// passes it on to the others.
template <class M>
void OnUpdate(const M& msg, const Sender& from) {
  if (!InsideMap(msg)) return TraceDrop(from, "update position outside the map");
  if (NetworkRole() == NetRole::kServer) {
    const int slot = RemoteSlotOf(msg.player);
    if (slot < 0) return;  // a server does not ask
    if (!SenderMayNamePlayer(msg.player, from.address, from.port))
      return TraceDrop(from, "update for a player of another address");
    if (CountSyncTargets() < 2) RelayToOthers(from.address, from.port, msg);
  }
  ApplyUpdateMessage(msg);
}

void OnBundle(const UpdateBundleMsg& m, const Sender& from) {
  if (!BundleAcceptable(m)) return TraceDrop(from, "update bundle malformed or outside the map");
  UnpackUpdateBundle(m);
}

void OnPlayerInfoRequest(const PlayerInfoRequestMsg& m, const Sender& from) {
  // Only a member of the game is answered: a stranger's request (perhaps
  // with a forged sender) must not make the server send to it.
  if (SpectatorAt(from.address, from.port) < 0 && SlotOfSender(from.address, from.port) < 0)
    return TraceDrop(from.address, from.port, "player info request from a stranger");
  if (const Tplayer* named = Player(SlotOfPlayerId(m.player)))
    SendToAddress(from.address, from.port, PlayerInfoOf(*named, 0));
}

void OnDeadSync(const DeadSyncMsg& m, const Sender&) {
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (p == nullptr || p->remote || p->dxid != m.player) continue;
    if (p->respawnguard > 0 || p->health <= 0) return;
    p->health = -1;
    if (Vars().corpsetime > 0) SpawnCorpse(*p);
    return;
  }
}

}  // namespace

bool PositionInsideMap(float x, float y) {
  const MapGridState& g = Grid();
  return std::isfinite(x) && std::isfinite(y) && x >= 0 && y >= 0 && x <= g.bricks_x * double{kCellWidth} &&
         y <= g.bricks_y * double{kCellHeight};
}

bool BundleAcceptable(const UpdateBundleMsg& m) {
  if (m.count == 0 || m.used != m.count || m.left_over != 0) return false;
  for (size_t i = 0; i < m.used; ++i)
    if (!EntryInsideMap(m.entries[i])) return false;
  return true;
}

void ApplyFullUpdate(const FullUpdateMsg& m, bool no_side_effects) {
  const int slot = RemoteSlotOf(m.player);
  if (slot < 0) {
    if (!no_side_effects) AskForPlayer(m.player);
    return;
  }
  Tplayer& p = *Player(slot);
  p.y = m.y;
  p.dy = UnpackVelocity(m.dy);
  ApplyUpdate(slot, FieldsOf(m), no_side_effects);
}

void ApplyShortUpdate(const ShortUpdateMsg& m, bool no_side_effects) {
  const int slot = RemoteSlotOf(m.player);
  if (slot < 0) {
    if (!no_side_effects) AskForPlayer(m.player);
    return;
  }
  ApplyUpdate(slot, FieldsOf(m), no_side_effects);
}

void UnpackUpdateBundle(const UpdateBundleMsg& m) {
  for (size_t i = 0; i < m.used; ++i) {
    const UpdateEntry& e = m.entries[i];
    if (e.full) ApplyFullUpdate(e.full_update, false);
    else ApplyShortUpdate(e.short_update, false);
  }
}

void RegisterPlayerSyncHandlers() {
  RegisterMessageHandler(&OnUpdate<FullUpdateMsg>);
  RegisterMessageHandler(&OnUpdate<ShortUpdateMsg>);
  RegisterMessageHandler(&OnBundle);
  RegisterMessageHandler(&OnPlayerInfoRequest);
  RegisterMessageHandler(&OnDeadSync);
}

}  // namespace vrl
