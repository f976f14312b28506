// Joining and membership messages from the server, from a joined player
// and from strangers, in the server's and the client's role, over a small
// map, through the dispatcher to the real handlers. The first byte picks
// the role and the sender, the second the kind from the joining kinds;
// the rest is the message after its kind byte. A message the receive
// rules or a handler refuse changes nothing; whatever is taken, the slots
// and the spectator list keep their limits, a stranger never removes or
// speaks for a player, and a player told to a client stands on the map.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "game/frame/frame_state.h"
#include "game/net/join_guard.h"
#include "game/net/join_handlers.h"
#include "game/net/membership.h"
#include "game/net/message_dispatch.h"
#include "game/net/message_queue.h"
#include "game/net/net_state.h"
#include "game/net/reliable_delivery.h"
#include "game/protocol/protocol.h"
#include "game/world/map/map_grid.h"
#include "game/world/players/players.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace {

constexpr uint8_t kKinds[] = {0x01, 0x02, 0x03, 0x14, 0x15, 0x1A, 0x1B, 0x21, 0x22, 0x23, 0x24,
                              0x25, 0x26, 0x28, 0x4A, 0x4B, 0x52, 0x53, 0x56, 0x57, 0x58, 0x5E};
constexpr const char* kServer = "10.0.0.5";
constexpr uint16_t kServerPort = 29991;
constexpr const char* kPeer = "10.0.0.6";
constexpr uint16_t kPeerPort = 5000;
constexpr uint16_t kPeerId = 600;
constexpr const char* kStranger = "10.9.9.9";

[[noreturn]] void Fail(const char* why, const uint8_t* data, size_t size) {
  std::fprintf(stderr, "join_fuzz: %s; input:", why);
  for (size_t i = 0; i < size; ++i) std::fprintf(stderr, " %02x", data[i]);
  std::fprintf(stderr, "\n");
  std::abort();
}

struct Snapshot {
  uint8_t players = 0;
  size_t spectators = 0;
  bool peer_there = false;
  uint16_t peer_ping = 0;
};

Snapshot Take() {
  Snapshot s;
  s.players = vrl::OccupiedSlotCount();
  s.spectators = vrl::Net().Spectators.size();
  const int peer = vrl::SlotOfPlayerId(kPeerId);
  s.peer_there = peer >= 0;
  if (peer >= 0) s.peer_ping = vrl::Player(peer)->ping;
  return s;
}

// A fresh match: this program's player (a server's) or the server's player
// (a client's), and one remote player at kPeer.
void NewMatch(uint8_t role) {
  vrl::ResetPlayers();
  vrl::Net().Spectators.clear();
  vrl::Net().DroppedPlayers.clear();
  vrl::ClearJoinGuard();
  vrl::OutgoingQueue().clear();
  vrl::ClearReliableLists();
  vrl::SetNetworkRole(static_cast<vrl::NetRole>(role));
  vrl::Frame().InMenu = 0;
  vrl::Net().ConnectPending = role == 2 ? 1 : 0;
  vrl::Grid().bricks_x = 20;
  vrl::Grid().bricks_y = 30;
  vrl::Tplayer own;
  own.objname = "player";
  own.name = "own";
  own.dxid = 100;
  own.remote = role == 2 ? 1 : 0;
  own.ip = role == 2 ? kServer : "0.0.0.0";
  own.port = role == 2 ? kServerPort : 0;
  vrl::RegisterPlayer(own);
  vrl::Tplayer peer;
  peer.objname = "player";
  peer.name = "peer";
  peer.remote = 1;
  peer.ip = kPeer;
  peer.port = kPeerPort;
  peer.dxid = kPeerId;
  peer.ping = 33;
  vrl::RegisterPlayer(peer);
}

void Setup() {
  vrl::RegisterJoinHandlers();
  vrl::Net().LocalAddressText = "10.0.0.1";
  vrl::Net().ServerAddress = kServer;
  vrl::Net().ServerPort = kServerPort;
  vrl::Net().ConnectPort = kServerPort;
  vrl::Vars().sv_allowspectators = 1;
  vrl::Vars().sv_maxspectators = 2;
  vrl::Vars().sv_maxplayers = 4;
}

template <class M>
std::vector<uint8_t> Seed(uint8_t mode, const M& m) {
  uint8_t buf[vrl::kMaxMessageBytes];
  const size_t n = vrl::EncodeMessage(m, buf);
  std::vector<uint8_t> v{mode, 0};
  for (size_t i = 0; i < sizeof kKinds; ++i)
    if (kKinds[i] == buf[0]) v[1] = static_cast<uint8_t>(i);
  v.insert(v.end(), buf + 1, buf + n);
  return v;
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  vrl::NewPlayerMsg join{.magic = vrl::kNetMagic, .client_id = 5};
  join.name.Assign("newbie");
  join.model.Assign("dovav+default");
  vrl::PlayerInfoMsg info{.team = 2, .x = 100, .y = 100, .player = 700, .token = 0, .port = 1234};
  info.name.Assign("other");
  info.address.Assign("10.0.0.7");
  vrl::SpectatorJoinMsg spectator;
  spectator.name.Assign("eye");
  // Modes: role in bits 0-1 (1 server, 2 client), sender in bits 2-3
  // (0 the peer, 1 the server, 2 a stranger).
  seeds.push_back(Seed(0x01, join));
  seeds.push_back(Seed(0x09, join));
  seeds.push_back(Seed(0x06, info));
  seeds.push_back(Seed(0x01, spectator));
  seeds.push_back(Seed(0x01, vrl::PingMsg{.ping = 50, .player = kPeerId}));
  seeds.push_back(Seed(0x09, vrl::PlayerLeftMsg{.player = kPeerId}));
  seeds.push_back(Seed(0x06, vrl::DroppedMsg{.player = 100}));
  seeds.push_back(Seed(0x01, vrl::JoinRequestMsg{.magic = vrl::kNetMagic, .spectator = 1}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    Setup();
    ready = true;
  }
  if (size < 2) return 0;
  const uint8_t role = (data[0] & 3) == 2 ? 2 : 1;
  const uint8_t sender = ((data[0] >> 2) & 3) % 3;
  const std::string from = sender == 1 ? kServer : sender == 2 ? kStranger : kPeer;
  const uint16_t port = sender == 1 ? kServerPort : kPeerPort;
  NewMatch(role);
  std::vector<uint8_t> message{kKinds[data[1] % sizeof kKinds]};
  message.insert(message.end(), data + 2, data + size);
  if (message.size() > vrl::kMaxMessageBytes) return 0;
  const Snapshot before = Take();
  vrl::Frame().FrameTime += 20;
  vrl::BNET_VRL_ReceiveData(message.data(), from, message.size(), port);
  const Snapshot after = Take();

  // At most one player or spectator more, and never beyond the limits.
  if (after.players > before.players + 1) Fail("more than one player added", data, size);
  if (after.spectators > before.spectators + 1 || after.spectators > vrl::Vars().sv_maxspectators)
    Fail("spectator limit passed", data, size);
  if (role == 1 && after.players > before.players && after.players > vrl::Vars().sv_maxplayers)
    Fail("player limit passed", data, size);
  // A server: only the peer's own address and port remove it or set its ping.
  if (role == 1 && sender != 0 && (!after.peer_there || after.peer_ping != before.peer_ping))
    Fail("another sender spoke for the peer", data, size);
  // A client: every player it was told of stands inside the map.
  if (role == 2 && vrl::NetworkRole() == vrl::NetRole::kClient)
    for (int slot = 0; slot < vrl::kMaxPlayers; ++slot)
      if (const vrl::Tplayer* p = vrl::Player(slot))
        if (p->x < 0 || p->x >= 20 * 32 || p->y < 0 || p->y >= 30 * 16) Fail("a player off the map", data, size);
  return 0;
}
