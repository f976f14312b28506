/*
 * Answers who sits in which slot or spectator entry, and carries out every step of a departure.
 * Lookups scan the slots or Net().Spectators and give an index, with -1 for no match. Removal runs
 * through TakeOutPlayer or TakeOutSpectator, which empty the entry first and then call
 * PeerDeparted, since that does nothing while the peer can still be found. Frags of players who
 * left wait in Net().DroppedPlayers until the same name and model takes them back.
 */
#include "game/net/membership.h"

#include <algorithm>

#include "common/game_math.h"
#include "game/net/lobby_client.h"
#include "game/net/message_queue.h"
#include "game/net/net_state.h"
#include "game/net/receipt_proof.h"
#include "game/protocol/protocol.h"
#include "game/world/match/ctf.h"
#include "game/world/match/match_start.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/net_port.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// The memory of departed players is bounded: the 65th entry pushes out the oldest.
constexpr size_t kMaxDroppedPlayers = 64;

// Server, capture the flag: a living carrier who leaves drops the flag
// where it stands and belongs to no team any more.
void DropLeaversFlag(Tplayer& p) {
  if (NetworkRole() != NetRole::kServer || Vars().gametype != GT_CTF || !p.flagcarrier || p.dead != 0) return;
  DropCarriedFlag(&p);
  p.team = 2;
}

}  // namespace

int SlotOfPlayerId(uint16_t dxid) {
  const Tplayer* p = PlayerById(dxid);
  return p != nullptr ? PlayerSlot(p) : -1;
}

int SlotOfSender(const std::string& address, uint16_t port) {
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    // Local players are skipped even when address and port agree. The address is compared as text,
    // so it must be spelled as it was stored.
    if (p != nullptr && p->remote && p->port == port && p->ip.View() == address) return slot;
  }
  return -1;
}

// A sender without a player slot, a spectator for instance, may name nobody on a server.
bool SenderMayNamePlayer(uint16_t dxid, const std::string& address, uint16_t port) {
  if (NetworkRole() != NetRole::kServer) return true;
  const int slot = SlotOfSender(address, port);
  return slot >= 0 && Player(slot)->dxid == dxid;
}

// The index holds only until the list changes, because an erase shifts the later entries down.
int SpectatorAt(const std::string& address, uint16_t port) {
  const auto& list = Net().Spectators;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].address == address && list[i].port == port) return static_cast<int>(i);
  return -1;
}

// Counts local and remote players alike, and no spectators.
uint8_t OccupiedSlotCount() {
  uint8_t n = 0;
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Player(slot) != nullptr) ++n;
  return n;
}

void TakeOutPlayer(int slot, const std::string& suffix, bool left) {
  Tplayer* p = Player(slot);
  if (p == nullptr) return;
  const bool server = NetworkRole() == NetRole::kServer;
  ConsolePrint(p->name.Str() + suffix);
  SpawnFlash(p->x - 16, p->y);
  // Comes before RemovePlayer because the flag falls at the carrier's position, which is read from
  // the player.
  if (left) DropLeaversFlag(*p);
  WriteDemoRecord(PlayerLeftRecord{.player = p->dxid});
  if (left) RememberDroppedPlayer(p->name.Str(), p->model.Str(), p->frags);
  if (BotDllActive()) BotPort().RemovePlayer(p->dxid);
  // Copied while the slot still holds the player, as PeerDeparted needs them after the slot is
  // emptied.
  const bool remote = p->remote != 0;
  const std::string address = p->ip.Str();
  const uint16_t port = p->port;
  // Has to precede the two calls below: SlotOfSender would still find the player and keep the
  // peer's proof, and the lobby's count would be one too high.
  RemovePlayer(slot);
  if (remote) PeerDeparted(address, port);
  if (server) LobbySetPlayers(OccupiedSlotCount());
}

// The name is taken by value, so a caller may pass the list entry's own name although the erase
// destroys that entry.
void TakeOutSpectator(size_t index, std::string name) {
  auto& list = Net().Spectators;
  if (index >= list.size()) return;
  // A copy, since the address and port are used after the entry is gone.
  const TSpectator gone = list[index];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  AnnounceSpectator(name, false);
  PeerDeparted(gone.address, gone.port);
}

void PeerDeparted(const std::string& address, uint16_t port) {
  if (NetworkRole() != NetRole::kServer || SlotOfSender(address, port) >= 0 || SpectatorAt(address, port) >= 0) return;
  // What is queued for the peer (its kick, its refusal) leaves now, so
  // that the keys forgotten next cover every proof-carrying datagram sent
  // there: no acknowledgement of one, late or forged, proves it again.
  FlushQueueTo(address, port);
  ForgetProof(address, port);
}

void DropPlayerByTimeout(int slot) {
  Tplayer* p = Player(slot);
  if (p == nullptr) return;
  // The flag falls while its carrier is still known to the clients.
  DropLeaversFlag(*p);
  // Sent while the slot is still occupied, because the id is read from the player.
  SendToAll(DroppedMsg{.player = p->dxid});
  TakeOutPlayer(slot, " ^7^ndropped by timeout.", true);
}

// Positions are rounded and clamped to the record's 16 bits, so an x of 40000 is written as 32767.
// Of the direction only the low two bits are kept: 5 becomes 1.
void RecordNewPlayer(const Tplayer& p) {
  AddPlayerRecord rec{.player = p.dxid,
                      .x = static_cast<int16_t>(std::clamp<int64_t>(Round(p.x), -32768, 32767)),
                      .y = static_cast<int16_t>(std::clamp<int64_t>(Round(p.y), -32768, 32767)),
                      .dir = static_cast<uint8_t>(p.dir & 3),
                      .dead = p.dead,
                      .team = p.team};
  rec.model.Assign(p.model.View());
  rec.name.Assign(p.name.View());
  WriteDemoRecord(rec);
}

void AnnounceSpectator(const std::string& name, bool joined) {
  ConsolePrint(joined ? name + " ^7^njoined as spectator." : "Spectator " + name + " ^7^ndisconnected.");
  // The leave record is built from the join record, so one name assignment serves both.
  SpectatorJoinRecord rec{.joined = static_cast<uint8_t>(joined ? 1 : 0)};
  rec.name.Assign(name);
  if (joined) WriteDemoRecord(rec);
  else WriteDemoRecord(SpectatorLeaveRecord{rec});
}

void RememberDroppedPlayer(const std::string& name, const std::string& model, int32_t frags) {
  if (NetworkRole() != NetRole::kServer || frags <= 0) return;
  auto& list = Net().DroppedPlayers;
  // New entries go to the back, so the front is the oldest.
  if (list.size() >= kMaxDroppedPlayers) list.erase(list.begin());
  list.push_back(TDroppedPlayer{name, model, frags});
}

// Name and model must both match exactly; with duplicates the oldest entry is taken first. On
// false, `frags` is left untouched.
bool TakeDroppedPlayer(const std::string& name, const std::string& model, int32_t& frags) {
  if (NetworkRole() != NetRole::kServer) return false;
  auto& list = Net().DroppedPlayers;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->name != name || it->model != model) continue;
    frags = it->frags;
    // The frags are read before this, and the loop ends right after it, because the erase
    // invalidates the iterator.
    list.erase(it);
    return true;
  }
  return false;
}

void ClearDroppedPlayers() {
  if (NetworkRole() == NetRole::kServer) Net().DroppedPlayers.clear();
}

}  // namespace vrl
