// LAN answers, pongs and invitations reaching a program on the LAN screen
// of the multiplayer page, through the real dispatcher. The first byte
// picks the role, whether the menu and the LAN screen are shown and
// whether a scan runs; the rest is a run of messages, each a length byte
// and that many bytes (the kind first), from one of a few senders.
// Whatever arrives, the server list keeps its cap, its rows keep their
// field limit, and every row names the dotted address it came from, one
// row for each, never the broadcast address, with a game type 0..9 and
// names of at most 30 characters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fresh_console.h"
#include "fuzz/fuzz_seeds.h"
#include "game/frame/frame_state.h"
#include "game/net/lan_discovery.h"
#include "game/net/message_dispatch.h"
#include "game/net/message_queue.h"
#include "game/net/net_services.h"
#include "game/net/net_state.h"
#include "game/net/udp_socket.h"
#include "game/platform/power_timer.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace {

const char* const kSenders[] = {"10.0.0.5", "10.0.0.6", "192.168.1.20", "255.255.255.255"};

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "lan_reply_fuzz: %s\n", why);
  std::abort();
}

void CheckList() {
  const auto& list = vrl::Net().ServerList;
  if (list.size() > vrl::kMaxServerRows) Fail("the list grew past its cap");
  std::set<std::string> addresses;
  for (const auto& row : list) {
    if (row.size() < 6 || row.size() > 16) Fail("a row with too few or too many fields");
    uint32_t address = 0;
    if (!vrl::ParseDottedAddress(row[vrl::kRowAddress], address)) Fail("a row without a dotted address");
    if (row[vrl::kRowAddress] == "255.255.255.255") Fail("a row for the broadcast address");
    if (!addresses.insert(row[vrl::kRowAddress]).second) Fail("two rows with one address");
    const std::string& type = row[vrl::kRowGameType];
    if (type.size() != 1 || type[0] < '0' || type[0] > '9') Fail("a row with a bad game type");
    if (row[vrl::kRowHost].size() > 30 || row[vrl::kRowMap].size() > 30) Fail("a row with an over-long name");
  }
}

std::vector<uint8_t> LanInfo(uint8_t players, uint8_t max, uint8_t type, const std::string& host,
                             const std::string& map) {
  std::vector<uint8_t> m = {0x55, 0xFA, 0xBE, players, max, type};
  for (const std::string* text : {&host, &map}) {
    m.push_back(static_cast<uint8_t>(text->size()));
    for (size_t i = 0; i < 30; ++i) m.push_back(i < text->size() ? static_cast<uint8_t>((*text)[i]) : 0);
  }
  return m;
}

void AppendMessage(std::vector<uint8_t>& out, uint8_t sender, const std::vector<uint8_t>& m) {
  out.push_back(sender);
  out.push_back(static_cast<uint8_t>(m.size()));
  out.insert(out.end(), m.begin(), m.end());
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  std::vector<uint8_t> lan = {0x1C};
  AppendMessage(lan, 0, LanInfo(2, 8, 3, "LanParty", "dm2"));
  AppendMessage(lan, 1, LanInfo(8, 8, 0, "Full", "dm1"));
  AppendMessage(lan, 0, {0x49});
  AppendMessage(lan, 0, {0x49});
  AppendMessage(lan, 2, {0x4E, 0x01});
  AppendMessage(lan, 3, {0x4E, 0x02});
  seeds.push_back(lan);
  std::vector<uint8_t> invite = {0x04};
  AppendMessage(invite, 1, {0x4E, 0x00});
  AppendMessage(invite, 1, LanInfo(1, 4, 12, "bad type", "x"));
  seeds.push_back(invite);
  std::vector<uint8_t> pongs = {0x1C};
  AppendMessage(pongs, 0, LanInfo(1, 4, 7, "pinged", "dom1"));
  for (int i = 0; i < 40; ++i) AppendMessage(pongs, 0, {0x49});
  seeds.push_back(pongs);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  vrlfuzz::FreshConsole();
  static bool registered = false;
  if (!registered) {
    vrl::RegisterLanDiscovery();
    registered = true;
  }
  vrl::ResetNetState();
  vrl::OutgoingQueue().clear();
  vrl::ClearLanGuard();
  vrl::SetNetworkRole(static_cast<vrl::NetRole>(data[0] % 3));
  vrl::Frame().InMenu = (data[0] & 4) ? 1 : 0;
  vrl::Net().MultiplayerScreen = (data[0] & 8) ? 4 : 1;
  vrl::Net().ScanDeadline = (data[0] & 16) ? vrl::GetTickCount() + 10000 : 0;
  vrl::Vars().c_autoconnectoninvite = 0;  // a connect would start a join: not this target's parser
  size_t at = 1;
  while (at + 2 <= size) {
    const char* sender = kSenders[data[at] % 4];
    const size_t length = data[at + 1];
    at += 2;
    if (length == 0 || at + length > size) break;
    vrl::BNET_VRL_ReceiveData(data + at, sender, length, static_cast<uint16_t>(29991 + (data[at - 2] >> 6)));
    at += length;
    CheckList();
  }
  vrl::OutgoingQueue().clear();
  vrl::Net().ServerList.clear();
  return 0;
}
