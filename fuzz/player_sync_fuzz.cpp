// The player-state messages from anyone, through the real receive path and
// the synchronisation handlers: the first byte picks the role (server or
// client) and the sender (the server, a joined player, a spectator or a
// stranger); the rest is one datagram. Whatever arrives, no player may be
// added or lost, a position may only become one inside the map, and a
// server may move a player only on a message from that player's own
// address and port.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "fuzz/one_datagram_socket.h"
#include "game/frame/frame_state.h"
#include "game/net/datagram_receive.h"
#include "game/net/message_queue.h"
#include "game/net/net_services.h"
#include "game/net/net_state.h"
#include "game/net/player_sync_codec.h"
#include "game/net/player_sync_receive.h"
#include "game/net/udp_endpoint.h"
#include "game/net/udp_socket.h"
#include "game/protocol/protocol.h"
#include "game/world/map/map_grid.h"
#include "game/world/players/players.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/net/bundle_writer.h"
#include "tests/net/player_records.h"

namespace {

using vrltest::Bundle;

constexpr uint16_t kPort = 29991;
// The senders the first byte picks from: the server, the two remote
// players, a spectator and a stranger.
constexpr const char* kSenders[] = {"10.0.0.5", "10.0.0.6", "10.0.0.7", "10.0.0.8", "10.9.9.9"};

using vrlfuzz::OneDatagramSocket;

OneDatagramSocket* g_socket = nullptr;

// Host (id 1, here), two remote players (ids 2 and 3) and a spectator.
void Setup() {
  auto socket = std::make_unique<OneDatagramSocket>();
  g_socket = socket.get();
  vrl::UseSocketForTests(std::move(socket));
  vrl::RegisterPlayerSyncHandlers();
  vrl::Net().LocalAddressText = "10.0.0.1";
  vrl::Frame().InMenu = 0;
  vrl::Net().ServerAddress = kSenders[0];
  vrl::Net().ServerPort = kPort;
  vrl::Net().Spectators.push_back(vrl::TSpectator{"watcher", kSenders[3], kPort});
  vrl::Vars().net_predict = 0;
  vrl::Grid().bricks_x = 20;
  vrl::Grid().bricks_y = 30;
  vrl::RegisterPlayer(vrltest::LocalPlayerRecord(1));
  for (uint16_t id : {2, 3}) vrl::RegisterPlayer(vrltest::RemotePlayerRecord(id, kSenders[id - 1], kPort));
}

struct Seen {
  double x, y, dx, dy;
};

bool Inside(double x, double y) { return vrl::PositionInsideMap(static_cast<float>(x), static_cast<float>(y)); }

std::vector<uint8_t> Full(uint16_t id, float x, float y) {
  vrl::FullUpdateMsg m;
  m.player = id;
  m.x = x;
  m.y = y;
  m.state = 0x21;
  uint8_t buf[vrl::kMaxMessageBytes];
  const size_t n = vrl::EncodeMessage(m, buf);
  return std::vector<uint8_t>(buf, buf + n);
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const auto add = [&](uint8_t mode, const std::vector<uint8_t>& d) {
    std::vector<uint8_t> v{mode};
    v.insert(v.end(), d.begin(), d.end());
    seeds.push_back(std::move(v));
  };
  vrl::UpdateBundleMsg bundle;
  vrl::FullUpdateMsg a, b;
  a.player = 2;
  a.x = 100;
  a.y = 200;
  b.player = 3;
  b.x = 300;
  b.y = 400;
  bundle.Add(a);
  bundle.Add(b);
  uint8_t buf[vrl::kMaxMessageBytes];
  const size_t n = vrl::EncodeMessage(bundle, buf);
  const std::vector<uint8_t> bundled(buf, buf + n);
  add(0x01, Bundle(0, {Full(2, 150, 250)}));           // a server hears player 2 itself
  add(0x02, Bundle(0, {Full(2, 150, 250)}));           // ... from player 3's address
  add(0x10, Bundle(0, {bundled, {0x53, 1, 0}}));       // a client hears its server
  add(0x31, Bundle(0, {{0x5E, 2, 0}, {0x4A, 3, 0}}));  // a spectator asks; a short update cut short
  add(0x41, Bundle(0, {{0x5E, 2, 0}}));                // a stranger asks
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    Setup();
    ready = true;
  }
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  // Bit 4 a client, else a server; bits 0..2 the sender of kSenders.
  vrl::SetNetworkRole((mode & 0x10) ? vrl::NetRole::kClient : vrl::NetRole::kServer);
  const size_t sender = (mode & 0x07u) % std::size(kSenders);
  if (!vrl::ParseDottedAddress(kSenders[sender], g_socket->from)) std::abort();
  g_socket->from_port = kPort;
  Seen before[vrl::kMaxPlayers] = {};
  int occupied = 0;
  for (int s = 0; s < vrl::kMaxPlayers; ++s)
    if (const vrl::Tplayer* p = vrl::Player(s)) {
      before[s] = {p->x, p->y, p->dx, p->dy};
      ++occupied;
    }
  g_socket->pending.assign(data + 1, data + size);
  g_socket->has_pending = true;
  vrl::Frame().FrameTime += 20;
  vrl::PollNetwork(vrl::Frame().FrameTime);
  vrl::FlushQueue();
  int after = 0;
  for (int s = 0; s < vrl::kMaxPlayers; ++s) {
    vrl::Tplayer* p = vrl::Player(s);
    if (p == nullptr) continue;
    ++after;
    const bool moved = p->x != before[s].x || p->y != before[s].y;
    if (moved && !Inside(p->x, p->y)) std::abort();
    if (!std::isfinite(p->dx) || !std::isfinite(p->dy) || std::fabs(p->dx) > 5.001 || std::fabs(p->dy) > 5.001)
      if (p->dx != before[s].dx || p->dy != before[s].dy) std::abort();
    // A server moves a player only on its own player's word.
    if (moved && vrl::NetworkRole() == vrl::NetRole::kServer && (p->remote == 0 || p->ip.View() != kSenders[sender]))
      std::abort();
    if (moved && vrl::NetworkRole() == vrl::NetRole::kClient && sender != 0) std::abort();
  }
  if (after != occupied || vrl::Net().Spectators.size() != 1) std::abort();
  if (!vrl::OutgoingQueue().empty()) std::abort();
  return 0;
}
