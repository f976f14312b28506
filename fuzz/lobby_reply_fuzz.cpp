// Bytes from the lobby through the client's receive path: cut into blocks
// at any point, framed by their NUL separators and dispatched. The first
// byte picks the role and whether the menu is shown, the second the block
// size; the rest is the stream. Whatever arrives, the server list keeps
// its cap and holds only rows with the dotted address of one host, each
// address once, a game type 0..9 and short names; the connection ends
// only through its own routines.
#include <arpa/inet.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fresh_console.h"
#include "fuzz/fuzz_seeds.h"
#include "game/frame/frame_state.h"
#include "game/net/lan_discovery.h"
#include "game/net/lobby_client.h"
#include "game/net/lobby_framing.h"
#include "game/net/message_queue.h"
#include "game/net/net_services.h"
#include "game/net/net_state.h"
#include "game/net/udp_socket.h"
#include "game/world/ports/net_port.h"
#include "game/world/state/match_state.h"

namespace {

// A connection that is made at once and takes every request.
class OpenStream final : public vrl::ByteStream {
 public:
  int Connect(uint32_t, uint16_t) override { return 0; }
  void Close() override {}
  vrl::StreamState Poll(int& error) override {
    error = 0;
    return vrl::StreamState::kConnected;
  }
  long Write(const uint8_t*, size_t size, int& error) override {
    error = 0;
    return static_cast<long>(size);
  }
  long Read(uint8_t*, size_t, int& error) override {
    error = EAGAIN;
    return -1;
  }
};

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "lobby_reply_fuzz: %s\n", why);
  std::abort();
}

void CheckList() {
  const auto& list = vrl::Net().ServerList;
  if (list.size() > vrl::kMaxServerRows) Fail("the list grew past its cap");
  std::set<std::string> addresses;
  for (const auto& row : list) {
    uint32_t address = 0;
    if (row.size() < 6) Fail("a row lacks fields");
    if (!vrl::ParseDottedAddress(row[vrl::kRowAddress], address)) Fail("a row without a dotted address");
    const uint32_t first = ntohl(address) >> 24;
    if (first == 0 || first >= 224) Fail("a row whose address is no single host");
    if (!addresses.insert(row[vrl::kRowAddress]).second) Fail("two rows with one address");
    if (row[vrl::kRowGameType].size() != 1 || row[vrl::kRowGameType][0] < '0' || row[vrl::kRowGameType][0] > '9')
      Fail("a row with a bad game type");
    if (row[vrl::kRowHost].size() > 50 || row[vrl::kRowMap].size() > 70) Fail("a row with an over-long name");
  }
}

void Append(std::vector<uint8_t>& out, const std::string& reply) {
  out.insert(out.end(), reply.begin(), reply.end());
  out.push_back(0);
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const std::vector<std::string> streams[] = {
      {"V075x", "L10.0.0.5\rMy server\rdm1\r0\r3\r8?", "L10.0.0.6\rsecond\rctf1\r3\r1\r4?", "E?"},
      {"V076x"},
      {"r?", "S12?", "x10.0.0.8?", "F?"},
      {"L10.0.0.5\rfull\rdm1\r0\r8\r8?", "L10.0.0.7\rnone\rdm1\r0\r3\r0?", "Lbad\rx\ry\r12\r-1\r8?"},
  };
  uint8_t head = 0;
  for (const auto& stream : streams) {
    std::vector<uint8_t> bytes{head++, static_cast<uint8_t>(3 + 7 * head)};
    for (const std::string& reply : stream) Append(bytes, reply);
    seeds.push_back(std::move(bytes));
  }
  std::vector<uint8_t> many{1, 200};
  for (int i = 0; i < 300; ++i)
    Append(many, "L10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1) + "\rs" + std::to_string(i) +
                     "\rm\r0\r1\r8?");
  seeds.push_back(std::move(many));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  vrlfuzz::FreshConsole();
  vrl::ResetNetState();
  vrl::ClearLanGuard();
  vrl::OutgoingQueue().clear();
  vrl::NetPort().EndNetwork = &vrl::EndNetwork;
  vrl::UseLobbyStreamForTests([] { return std::make_unique<OpenStream>(); });
  vrl::Net().LobbyAddress = "10.0.0.9";
  vrl::Net().LobbyPort = 10003;
  vrl::Frame().InMenu = (data[0] & 4) ? 1 : 0;
  vrl::SetNetworkRole(static_cast<vrl::NetRole>(data[0] % 3));
  vrl::ResetLobbyClient();
  vrl::LobbyConnect();
  try {
    vrl::PollLobby(0);
  } catch (const std::exception&) {
    Fail("the scripted connection failed");
  }
  const size_t block = static_cast<size_t>(data[1]) + 1;
  for (size_t at = 2; at < size && vrl::LobbyConnected(); at += block) {
    vrl::LobbyReceive(data + at, std::min(block, size - at));
    CheckList();
  }
  vrl::ResetLobbyClient();
  vrl::OutgoingQueue().clear();
  return 0;
}
