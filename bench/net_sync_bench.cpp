// A server's share of network play with eight players: one host player and
// seven remote clients whose updates arrive as datagrams through the real
// receive path each tick, then the server's own synchronisation and the
// flush of its queue. The clients prove they receive as the game's
// programs do: each acknowledges every acknowledged bundle it is sent
// (the server's questions after each second of a client's silence among
// them), and the acknowledgement arrives with the client's next update.
// Two figures: the time of one such tick, and the bytes the server sends
// the client it sends most to, in that client's busiest second (a mean
// over all clients would hide one client that is sent twice what the
// others get). A run in which the updates did not go through, a client was
// sent no updates or did not prove it receives measures nothing and is
// reported as an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_budget.h"
#include "bench/instruction_count.h"
#include "game/frame/frame_state.h"
#include "game/net/datagram_receive.h"
#include "game/net/message_queue.h"
#include "game/net/net_services.h"
#include "game/net/net_state.h"
#include "game/net/player_sync.h"
#include "game/net/player_sync_codec.h"
#include "game/net/player_sync_receive.h"
#include "game/net/receipt_proof.h"
#include "game/net/reliable_delivery.h"
#include "game/net/send_operations.h"
#include "game/net/spectator_watch.h"
#include "game/net/udp_endpoint.h"
#include "game/net/udp_socket.h"
#include "game/protocol/protocol.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/world_reset.h"
#include "game/world/players/players.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/net/player_records.h"

namespace {

constexpr int kClients = 7;
constexpr uint16_t kPort = 29991;

struct Incoming {
  std::vector<uint8_t> bytes;
  uint32_t address;
  uint16_t port;
};

// What the server sends each destination, by the second: the busiest
// second of any one destination, as payload alone and with the 28 bytes of
// IPv4 and UDP header every datagram carries on the wire.
class SecondsPerDestination {
 public:
  static constexpr size_t kHeaderBytes = 28;
  void Add(uint32_t address, size_t payload) {
    Second& s = this_second_[address];
    s.payload += payload;
    s.wire += payload + kHeaderBytes;
    total_payload_ += payload;
  }
  void EndSecond() {
    for (const auto& [address, s] : this_second_) {
      worst_payload_ = std::max(worst_payload_, s.payload);
      worst_wire_ = std::max(worst_wire_, s.wire);
    }
    this_second_.clear();
  }
  size_t WorstPayload() const { return worst_payload_; }
  size_t WorstWire() const { return worst_wire_; }
  size_t TotalPayload() const { return total_payload_; }

 private:
  struct Second {
    size_t payload = 0, wire = 0;
  };
  std::map<uint32_t, Second> this_second_;
  size_t worst_payload_ = 0, worst_wire_ = 0, total_payload_ = 0;
};

// Hands the queued datagrams to the endpoint and counts what it sends, and
// the plain bundles (the match's stream) to each destination; a client
// acknowledges each acknowledged bundle sent to it.
class BenchSocket final : public vrl::DatagramSocket {
 public:
  std::deque<Incoming>* incoming = nullptr;
  SecondsPerDestination* sent = nullptr;
  std::map<uint32_t, int>* stream = nullptr;
  int SendTo(const uint8_t* data, size_t size, uint32_t address, uint16_t port) override {
    sent->Add(address, size);
    if (size > 0 && data[0] == vrl::kPlainBundle) ++(*stream)[address];
    if (size > 0 && data[0] == vrl::kReliableBundle) {
      uint8_t ack[vrl::AckDatagram::kSize];
      const size_t n = vrl::EncodeDatagram(vrl::AckOf(data, size), ack);
      incoming->push_back(Incoming{std::vector<uint8_t>(ack, ack + n), address, port});
    }
    return 0;
  }
  bool Receive(uint8_t* buffer, size_t capacity, size_t& size, uint32_t& address, uint16_t& port) override {
    if (incoming->empty()) return false;
    const Incoming& d = incoming->front();
    size = d.bytes.size();
    std::copy_n(d.bytes.begin(), std::min(size, capacity), buffer);
    address = d.address;
    port = d.port;
    incoming->pop_front();
    return true;
  }
};

std::string ClientAddress(int i) { return "127.0.0." + std::to_string(11 + i); }

// A server with its host player and seven remote clients on a 640 x 480 map.
struct EightPlayerServer {
  std::deque<Incoming> incoming;
  SecondsPerDestination sent;
  std::map<uint32_t, int> stream;  // plain bundles sent to each destination
  uint32_t addresses[kClients] = {};
  vrl::Tplayer clients[kClients];  // the clients' own view of their players
  uint32_t tick = 0;

  EightPlayerServer() {
    vrl::ResetWorld();
    vrl::ResetNetwork();
    auto socket = std::make_unique<BenchSocket>();
    socket->incoming = &incoming;
    socket->sent = &sent;
    socket->stream = &stream;
    vrl::UseSocketForTests(std::move(socket));
    vrl::RegisterPlayerSyncHandlers();
    vrl::InstallNetTransport();
    vrl::Frame().DXTimer.MayProcess = true;
    vrl::Frame().InMenu = 0;  // in a game: the sender filter knows the players
    vrl::Net().LocalAddressText = "127.0.0.10";
    vrl::Net().HostAddressText = "127.0.0.10";
    vrl::SetNetworkRole(vrl::NetRole::kServer);
    vrl::Vars().net_predict = 0;
    vrl::Grid().bricks_x = 20;
    vrl::Grid().bricks_y = 30;
    vrl::Tplayer host = vrltest::LocalPlayerRecord(1);
    host.x = 320;
    host.y = 240;
    vrl::RegisterPlayer(host);
    for (int i = 0; i < kClients; ++i) {
      vrl::Tplayer p = vrltest::RemotePlayerRecord(static_cast<uint16_t>(2 + i), ClientAddress(i), kPort);
      p.x = 50 + 70 * i;
      p.y = 100;
      vrl::RegisterPlayer(p);
      clients[i] = p;
      vrl::ParseDottedAddress(ClientAddress(i), addresses[i]);
    }
  }
  ~EightPlayerServer() { vrl::ResetNetwork(); }

  // Each client sends its moving player's full update every `sync` frames
  // (every frame for the tick's worst case), as one plain datagram.
  void QueueClientUpdates(bool every_frame) {
    if (!every_frame && tick % vrl::Vars().sync != 0) return;
    for (int i = 0; i < kClients; ++i) {
      vrl::Tplayer& p = clients[i];
      p.y = 100 + (tick + 13 * i) % 300;
      p.dy = 1;
      uint8_t msg[vrl::kMaxMessageBytes];
      const size_t n = vrl::EncodeMessage(vrl::PackFullUpdate(p), msg);
      std::vector<uint8_t> d{vrl::kPlainBundle, 1, static_cast<uint8_t>(n + 4), static_cast<uint8_t>(n)};
      d.insert(d.end(), msg, msg + n);
      incoming.push_back(Incoming{std::move(d), addresses[i], kPort});
    }
  }
  // One server tick: receive, the host moves, the clients' silence grows
  // (the world's step of a remote player, which the players moved by hand
  // here stand in for), synchronise, flush.
  void Tick(bool every_frame) {
    ++tick;
    vrl::Frame().FrameTime += 20;
    QueueClientUpdates(every_frame);
    vrl::PollNetwork(vrl::Frame().FrameTime);
    vrl::Player(0)->y = 100 + tick % 300;
    for (int i = 0; i < kClients; ++i) ++vrl::Player(1 + i)->silentframes;
    vrl::SyncFrame();
    vrl::FlushQueue();
  }
  // Whether every client has proven lately that it receives.
  bool ClientsProven() const {
    for (int i = 0; i < kClients; ++i)
      if (!vrl::Proven(ClientAddress(i), kPort)) return false;
    return true;
  }
  // What makes a run measure nothing: empty when it measured the server's
  // real work, the stream to every client among it (since `stream` was
  // last cleared).
  const char* Fault() const {
    if (!ClientsApplied()) return "the updates did not go through";
    for (uint32_t address : addresses)
      if (!stream.contains(address)) return "a client was sent no updates";
    if (!ClientsProven()) return "a client did not prove that it receives";
    return "";
  }
  // Whether the server holds every client's last sent position: the
  // updates really went through the receive path.
  bool ClientsApplied() const {
    for (int i = 0; i < kClients; ++i)
      if (static_cast<float>(vrl::Player(1 + i)->y) != static_cast<float>(clients[i].y)) return false;
    return true;
  }
};

void BM_ServerTickSevenRemoteClients(benchmark::State& state) {
  EightPlayerServer server;
  vrl::Vars().sync = 1;  // the heaviest setting: bundles every frame
  // The clients' first second: asked, they prove they receive, as they do
  // from then on once a second.
  for (int t = 0; t <= vrl::kSpectatorAskFrames + 1; ++t) server.Tick(true);
  server.stream.clear();
  vrlbench::InstructionCount instructions;
  for (auto _ : state) {
    instructions.Start();
    server.Tick(true);
    instructions.Stop();
  }
  instructions.Report(state);
  if (const char* fault = server.Fault(); *fault != 0) state.SkipWithError(fault);
  vrlbench::Budget(state, 100);  // microseconds
}
BENCHMARK(BM_ServerTickSevenRemoteClients)->Unit(benchmark::kMicrosecond)->Apply(vrlbench::IterationsWhenAsked);

void BM_ServerUpstreamWorstClientSecondAtEightPlayers(benchmark::State& state) {
  constexpr double kBitsPerByte = 8, kBitsPerKbit = 1000;
  constexpr int kTicksPerSecond = 50;  // 20 ms each
  double worst_kbit = 0, worst_wire_kbit = 0, mean_kbit = 0;
  for (auto _ : state) {
    EightPlayerServer server;
    vrl::Vars().sync = 3;  // the default
    constexpr int kSeconds = 10;
    for (int t = 1; t <= kSeconds * kTicksPerSecond; ++t) {
      server.Tick(false);
      if (t % kTicksPerSecond == 0) server.sent.EndSecond();
    }
    if (const char* fault = server.Fault(); *fault != 0) state.SkipWithError(fault);
    worst_kbit = static_cast<double>(server.sent.WorstPayload()) * kBitsPerByte / kBitsPerKbit;
    worst_wire_kbit = static_cast<double>(server.sent.WorstWire()) * kBitsPerByte / kBitsPerKbit;
    mean_kbit = static_cast<double>(server.sent.TotalPayload()) * kBitsPerByte / kBitsPerKbit / kSeconds / kClients;
  }
  state.counters["with_headers_kbit"] = worst_wire_kbit;
  state.counters["mean_client_kbit"] = mean_kbit;
  vrlbench::Figure(state, worst_kbit, 30, "kbit/s worst client second");
}
BENCHMARK(BM_ServerUpstreamWorstClientSecondAtEightPlayers)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
