#include "game/net/join_server.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "common/game_math.h"
#include "game/frame/frame_state.h"
#include "game/frame/main_window.h"
#include "game/net/dropped_items_to_joiner.h"
#include "game/net/item_cells.h"
#include "game/net/join_guard.h"
#include "game/net/lobby_client.h"
#include "game/net/match_settings.h"
#include "game/net/membership.h"
#include "game/net/message_dispatch.h"
#include "game/net/net_state.h"
#include "game/net/receipt_proof.h"
#include "game/net/spectator_watch.h"
#include "game/protocol/sounds.h"
#include "game/protocol/wire_values.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

bool JoinMatchClosed() { return Vars().sv_allowjoinmatch == 0 && Match().warmupleft == 0; }

// Whether no slot is free for a player joining from address:port. The
// slot of a player who plays there counts as free: the join comes from the
// program that will replace that player (started again after it was
// killed, or its leave lost), and that player holding the slot must not
// keep it out.
bool SlotsFull(const std::string& address, uint16_t port) {
  const int taken = OccupiedSlotCount() - (SlotOfSender(address, port) >= 0 ? 1 : 0);
  return taken >= Vars().sv_maxplayers;
}

bool Banned(const std::string& address) {
  if (!IsBanned(address)) return false;
  ConsolePrint("^3" + address + " ^7 dropped by ban.");
  return true;
}

bool Answerable(const std::string& address) { return JoinAnswerAllowed(address, GetTickCount()); }

std::string LoadedMapName() {
  std::string name = MapInfo().MapFileName.Str();
  if (name.empty()) {
    ConsolePrint("^1SERVER ERROR: map search failed. PLEASE REPORT THIS BUG");
  }
  return name;
}

void OnJoinRequest(const JoinRequestMsg& msg, const Sender& from) {
  if (Frame().InMenu || msg.magic != kNetMagic) return;
  if (!Answerable(from.address)) {
    TraceDrop(from.address, from.port, "join answers to this address limited");
    return;
  }
  const bool closed = JoinMatchClosed(), full = SlotsFull(from.address, from.port);
  std::string line = "^3Connection attempt from " + from.address;
  if (closed) line += ". Dropped by sv_allowjoinmatch 0";
  else if (full) line += ". Dropped by sv_maxplayers";
  ConsolePrint(line);
  JoinResult result = kJoinAccepted;
  if (!msg.spectator) {
    if (closed) result = kJoinMatchRunning;
    if (full) result = kJoinServerFull;
  }
  if (Banned(from.address)) result = kJoinBanned;
  JoinAnswerMsg answer{.gametype = Vars().gametype, .result = result, .map_crc = MapInfo().MapCrc};
  answer.map.Assign(LoadedMapName());
  answer.version.Assign(kProtocolVersion);
  SendToAddress(from.address, from.port, answer);
  // Answers that travel unacknowledged carry no proof: a question goes
  // with them.
  if (Vars().net_guaranteed == 0 && AwaitsProof(from.address, from.port)) AskForProof(from.address, from.port);
  if (result == kJoinAccepted || result == kJoinMatchRunning) SendJoinerState(from.address, from.port);
  if (result != kJoinAccepted) PeerDeparted(from.address, from.port);
}

// Joins from addresses that have not yet proven they receive, one per
// address and port, each waiting until `until` (FrameTime).
constexpr uint32_t kHeldJoinMs = 3000;
constexpr size_t kMaxHeldJoins = 32;

struct HeldJoin {
  std::string address;
  uint16_t port = 0;
  uint32_t until = 0;
  std::variant<NewPlayerMsg, SpectatorJoinMsg> join;
};

std::vector<HeldJoin>& HeldJoins() {
  static std::vector<HeldJoin> list;
  return list;
}

// A join from an address that has not proven it receives: kept for a
// while, and the address asked once for the proof (a join already waiting
// there is replaced without asking again). True when the join waits.
template <class M>
bool HoldUnproven(const M& msg, const Sender& from) {
  if (Proven(from.address, from.port)) return false;
  auto& list = HeldJoins();
  const uint32_t until = Frame().FrameTime + kHeldJoinMs;
  for (HeldJoin& h : list)
    if (h.address == from.address && h.port == from.port) {
      h.join = msg;
      TraceDrop(from.address, from.port, "join waits for the address to show it receives");
      return true;
    }
  if (list.size() >= kMaxHeldJoins) list.erase(list.begin());
  list.push_back(HeldJoin{from.address, from.port, until, msg});
  AskForProof(from.address, from.port);
  TraceDrop(from.address, from.port, "join waits for the address to show it receives");
  return true;
}

// The newcomer's team: in team games without warm-up the smaller team
// (a tie is drawn), else none.
uint8_t NewcomerTeam() {
  if (!IsTeamGameType(Vars().gametype) || Match().warmupleft > 0) return 2;
  const uint8_t red = CountRedPlayers(), blue = CountBluePlayers();
  if (red > blue) return 0;
  if (blue > red) return 1;
  return static_cast<uint8_t>(Random(2));
}

// Whether a sender may add a player (or, with `player` false, a
// spectator) now: not banned, and no spectator where a player plays. One
// address and port is one peer: a player's join from where a player plays
// ends that player, as one silent too long (its program came back, killed
// or its leave lost, under another join; a resend of the player's own join
// never gets here), and a player's join from where a spectator watches
// ends that spectator, as a spectator's join there takes the entry over.
// Like any peer gone, the address must then prove again that it receives
// before the newcomer is in.
bool MayAdd(const std::string& address, uint16_t port, bool player) {
  if (Banned(address)) {
    PeerDeparted(address, port);
    return false;
  }
  const int slot = SlotOfSender(address, port);
  if (slot >= 0 && !player) {
    TraceDrop(address, port, "a player joined from there already: no spectator");
    return false;
  }
  if (slot >= 0) DropPlayerByTimeout(slot);
  const int spectator = SpectatorAt(address, port);
  if (player && spectator >= 0) {
    const size_t index = static_cast<size_t>(spectator);
    TakeOutSpectator(index, Net().Spectators[index].name);
  }
  return true;
}

void OnNewPlayer(const NewPlayerMsg& msg, const Sender& from) {
  if (msg.magic != kNetMagic || NetworkRole() != NetRole::kServer) return;
  // A server minimised or paused while waiting comes back for the newcomer.
  Frame().DXTimer.MayProcess = true;
  RestoreOwnWindow("Vorlane");
  // A program draws a new join token at every start and every disconnect,
  // so a join carrying the token of the player at its address and port is
  // a resend of that player's own join, whatever name and model it
  // carries: the server stores the model in lower case or with another
  // skin, and a rename or model change during play changes the record.
  // Another token from there is a new join of a program started again,
  // which ends the old player in MayAdd.
  const int same = SlotOfSender(from.address, from.port);
  if (same >= 0 && Player(same)->jointoken == msg.client_id) return;
  if (!MayAdd(from.address, from.port, true) || HoldUnproven(msg, from)) return;
  if (JoinMatchClosed() || SlotsFull(from.address, from.port)) {
    TraceDrop(from.address, from.port, "no free slot for a player");
    PeerDeparted(from.address, from.port);
    return;
  }
  if (!Answerable(from.address)) {
    TraceDrop(from.address, from.port, "join answers to this address limited");
    return;
  }
  Tplayer t;
  t.objname = "player";
  t.name = msg.name.View();
  t.model = msg.model.View();
  t.health = 125;
  t.x = 320;
  t.y = 240;
  t.control = 255;
  t.ip = from.address;
  t.port = from.port;
  t.jointoken = msg.client_id;
  t.dxid = NewObjectId();
  t.heard = 1;
  t.silentframes = 0;
  t.remote = 1;
  t.team = NewcomerTeam();
  const int slot = RegisterPlayer(t);
  Tplayer* p = Player(slot);
  if (p == nullptr) return;
  ResetPlayerForSpawn(*p);
  WorldToSound().AssignPlayerModel(*p);
  RespawnPlayer(*p, false);
  WorldToSound().PlaySoundAt(SND_RESPAWN, p->x, p->y);
  p->drawx = p->x;
  p->drawy = p->y;
  int32_t frags = 0;
  TakeDroppedPlayer(p->name.Str(), p->model.Str(), frags);
  p->frags = frags;
  RecordNewPlayer(*p);
  ConsolePrint(p->name.Str() + " ^7^njoin the game");
  SendPlayerInfoToAll(slot, msg.client_id);
  SendPresentItemsTo(from.address, from.port);
  SendLyingStateTo(from.address, from.port);
  LobbySetPlayers(OccupiedSlotCount());
}

void OnSpectatorJoin(const SpectatorJoinMsg& msg, const Sender& from) {
  if (!MayAdd(from.address, from.port, false)) return;
  if (NetworkRole() == NetRole::kServer && HoldUnproven(msg, from)) return;
  const auto& v = Vars();
  auto& list = Net().Spectators;
  const int known = SpectatorAt(from.address, from.port);
  if (!Answerable(from.address)) {
    TraceDrop(from.address, from.port, "join answers to this address limited");
    return;
  }
  if (v.sv_allowspectators == 0 || (known < 0 && list.size() >= v.sv_maxspectators)) {
    SendToAddress(
        from.address, from.port,
        SpectatorRefusedMsg{.reason = v.sv_allowspectators == 0 ? kSpectatorsNotAllowed : kTooManySpectators});
    PeerDeparted(from.address, from.port);
    return;
  }
  AnnounceSpectator(msg.name.Str(), true);
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    SendToAddress(from.address, from.port, PlayerInfoOf(*p, 0));
  }
  SendPresentItemsTo(from.address, from.port);
  SendLyingStateTo(from.address, from.port);
  if (known >= 0) {
    list[static_cast<size_t>(known)].name = msg.name.Str();
    return;
  }
  list.push_back(TSpectator{.name = msg.name.Str(), .address = from.address, .port = from.port});
}

void OnSpectatorLeave(const SpectatorLeaveMsg& msg, const Sender& from) {
  const int known = SpectatorAt(from.address, from.port);
  if (known < 0) {
    TraceDrop(from.address, from.port, "no spectator at that address and port");
    return;
  }
  TakeOutSpectator(static_cast<size_t>(known), msg.name.Str());
}

}  // namespace

void AdmitHeldJoin(const std::string& address, uint16_t port) {
  auto& list = HeldJoins();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].address != address || list[i].port != port) continue;
    const HeldJoin held = list[i];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    const Sender from{held.address, held.port};
    if (const auto* player = std::get_if<NewPlayerMsg>(&held.join)) OnNewPlayer(*player, from);
    if (const auto* spectator = std::get_if<SpectatorJoinMsg>(&held.join)) OnSpectatorJoin(*spectator, from);
    return;
  }
}

void ExpireHeldJoins() {
  const uint32_t now = Frame().FrameTime;
  std::erase_if(HeldJoins(), [now](const HeldJoin& h) { return TickAfter(now, h.until); });
}

void ClearHeldJoins() { HeldJoins().clear(); }

PlayerInfoMsg PlayerInfoOf(const Tplayer& p, uint16_t token) {
  auto word = [](double v) { return static_cast<uint16_t>(std::clamp<int64_t>(Round(v), 0, 65535)); };
  PlayerInfoMsg info{.team = p.team, .x = word(p.x), .y = word(p.y), .player = p.dxid, .token = token, .port = p.port};
  info.name.Assign(p.name.View());
  info.model.Assign(p.model.View());
  info.address.Assign(p.remote ? p.ip.View() : std::string_view("0.0.0.0"));
  return info;
}

void SendPlayerInfoToAll(int newcomer, uint16_t token) {
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (const Tplayer* p = Player(slot)) SendToAll(PlayerInfoOf(*p, slot == newcomer ? token : 0));
}

void RegisterJoinServerHandlers() {
  RegisterMessageHandler(OnJoinRequest);
  RegisterMessageHandler(OnNewPlayer);
  RegisterMessageHandler(OnSpectatorJoin);
  RegisterMessageHandler(OnSpectatorLeave);
}

}  // namespace vrl
