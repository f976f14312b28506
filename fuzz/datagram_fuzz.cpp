// Datagrams from anyone: the first byte picks the network role, the
// receive filter and trace switches and whether the menu is shown, the
// second whether a map is loaded; the rest is one datagram, read by the
// endpoint from a peer and taken apart by the receive side. Every message
// that reaches a handler must be one the message catalogue reads whole,
// from a sender its kind allows; the lists must stay within their bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "fuzz/one_datagram_socket.h"
#include "game/frame/frame_state.h"
#include "game/net/datagram_receive.h"
#include "game/net/message_dispatch.h"
#include "game/net/message_queue.h"
#include "game/net/net_helpers.h"
#include "game/net/net_services.h"
#include "game/net/net_state.h"
#include "game/net/receive_rules.h"
#include "game/net/reliable_delivery.h"
#include "game/net/udp_endpoint.h"
#include "game/net/udp_socket.h"
#include "game/protocol/protocol.h"
#include "game/world/map/map_grid.h"
#include "game/world/players/players.h"
#include "game/world/state/match_state.h"
#include "tests/net/bundle_writer.h"

namespace {

using vrltest::Bundle;

constexpr uint16_t kServerPort = 29991;
constexpr const char* kServer = "10.0.0.5";
constexpr const char* kPeer = "10.0.0.6";

using vrlfuzz::OneDatagramSocket;

OneDatagramSocket* g_socket = nullptr;

// Every kind's handler: the struct handed on must write back to bytes that
// read as the same struct, and come from a sender its kind allows in this
// role.
template <class M>
void CheckHandled(const M& m, const vrl::Sender& from) {
  const std::string& address = from.address;
  const uint16_t port = from.port;
  const vrl::NetRole role = vrl::NetworkRole();
  const vrl::ReceiveRule& rule = vrl::RuleOf(M::kKind);
  if (rule.receiver == vrl::Receiver::ClientFromServer &&
      (role != vrl::NetRole::kClient || !vrl::IsServerEndpoint(address, port)))
    std::abort();
  if (rule.receiver == vrl::Receiver::Server && role != vrl::NetRole::kServer) std::abort();
  if (rule.receiver == vrl::Receiver::EitherSide && role == vrl::NetRole::kClient &&
      !vrl::IsServerEndpoint(address, port))
    std::abort();
  uint8_t bytes[256];
  const size_t length = vrl::EncodeMessage(m, bytes);
  M back{};
  if (length == 0 || !vrl::DecodeMessage(bytes, length, back) || !(back == m)) std::abort();
}

void Setup() {
  auto socket = std::make_unique<OneDatagramSocket>();
  g_socket = socket.get();
  vrl::UseSocketForTests(std::move(socket));
  for (int kind = 0; kind <= vrl::kLastMessageKind; ++kind)
    vrl::VisitReceivedKind(static_cast<uint8_t>(kind),
                           []<class M>(std::type_identity<M>) { vrl::RegisterMessageHandler(&CheckHandled<M>); });
  vrl::Net().LocalAddressText = "10.0.0.1";
  vrl::Net().ServerAddress = kServer;
  vrl::Net().ServerPort = kServerPort;
  vrl::Tplayer p;
  p.objname = "player";
  p.remote = 1;
  p.ip = kPeer;
  p.port = 5000;
  vrl::RegisterPlayer(p);
}

template <class M>
std::vector<uint8_t> Encoded(const M& m) {
  uint8_t buf[vrl::kMaxMessageBytes];
  const size_t n = vrl::EncodeMessage(m, buf);
  return std::vector<uint8_t>(buf, buf + n);
}

void AddSeed(std::vector<std::vector<uint8_t>>& seeds, uint8_t mode, uint8_t map, const std::vector<uint8_t>& d) {
  std::vector<uint8_t> v{mode, map};
  v.insert(v.end(), d.begin(), d.end());
  seeds.push_back(std::move(v));
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  vrl::DamageMsg damage;
  damage.weapon = 4;
  damage.victim = 2;
  damage.x = 100.5f;
  damage.y = 40.25f;
  vrl::ItemRespawnMsg respawn;
  respawn.column = 5;
  respawn.row = 7;
  vrl::JoinRequestMsg join;
  join.magic = vrl::kNetMagic;
  vrl::SayMsg say;
  say.player = 1;
  say.text.Assign("hello");
  const auto d = Encoded(damage), r = Encoded(respawn), j = Encoded(join), s = Encoded(say);
  AddSeed(seeds, 0x42, 1, Bundle(1, {d, r, s}));        // a client hears its server
  AddSeed(seeds, 1, 1, Bundle(0, {j, s}));              // a server hears a joiner and a player
  AddSeed(seeds, 0x81, 1, Bundle(1, {s, j}));           // a stranger asks to join
  AddSeed(seeds, 0x11, 0, Bundle(1, {s, {}, {0x48}}));  // trace on, zero-length entry, no map
  AddSeed(seeds, 0x21, 1, Bundle(0, {{0x54}, {0x63}, {0x1B}}));
  AddSeed(seeds, 1, 1, {4, 0, 2});
  AddSeed(seeds, 1, 1, {2, 1, 2, 3, 4, 9});
  AddSeed(seeds, 2, 1, {1, 3, 200, 9});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    Setup();
    ready = true;
  }
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  vrl::SetNetworkRole(static_cast<vrl::NetRole>(mode % 3));
  // Bit 2 the sender filter off, bit 4 the trace on, bit 5 the menu shown,
  // bit 6 from the server's address and port, bit 7 from nobody known.
  vrl::Net().pr = (mode & 0x04) ? 0 : 1;
  vrl::Net().ps = (mode & 0x10) ? 1 : 0;
  vrl::Frame().InMenu = (mode & 0x20) ? 1 : 0;
  vrl::Grid().bricks_x = data[1] ? 20 : 0;
  vrl::Grid().bricks_y = data[1] ? 30 : 0;
  const char* from = (mode & 0x40) ? kServer : (mode & 0x80) ? "10.9.9.9" : kPeer;
  if (!vrl::ParseDottedAddress(from, g_socket->from)) std::abort();
  g_socket->from_port = (mode & 0x40) ? kServerPort : 5000;
  g_socket->pending.assign(data + 2, data + size);
  g_socket->has_pending = true;
  vrl::Frame().FrameTime += 20;
  vrl::PollNetwork(vrl::Frame().FrameTime);
  vrl::FlushQueue();
  const auto& r = vrl::Reliable();
  if (r.Delivered.Size() > vrl::kMaxMarks || r.StrangersDelivered.Size() > vrl::kMaxStrangerMarks ||
      r.ReliableList.size() > vrl::kMaxAwaiting)
    std::abort();
  if (!vrl::OutgoingQueue().empty()) std::abort();
  return 0;
}
