// Combat between real game programs on loopback, in a rail arena on a
// corridor: a frag on the server is the same frag and obituary on every
// client; a client's shot is fired by the server; and messages forged by
// the probe (as another player, from another port of a player's address
// or from a host that is no player) change nothing and print nothing on
// the server or on the other client.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "fire_both_ways.h"
#include "tests/world/map/map_builder.h"
#include "vrl_net_host.h"

namespace {

using vrltest::FireBothWays;
using vrltest::IdOnServer;
using vrltest::NetHost;

constexpr int kJoinMs = 30000;
constexpr int kFragMs = 90000;

// Three neutral respawn points in a corridor: at columns 2, 9 and 17 of
// row 4 (players stand at x = 80, 304, 560; y = 56).
vrltest::TestMap NetCombatCorridor() {
  return vrltest::TestMap({
      "####################",
      "#..................#",
      "#..................#",
      "#..................#",
      "#.P......P.......P.#",
      "####################",
  });
}

// A program on `ip` with the corridor in its maps and its player named;
// scripted input when `script` is not empty.
bool StartOnCorridor(NetHost& host, vrltest::TempDir& dir, const std::string& ip, const std::string& name,
                     const std::string& script = "") {
  std::map<std::string, std::string> env;
  if (!script.empty()) {
    const std::string path = dir / (name + "_input.txt");
    std::ofstream(path) << script;
    env["VRL_INPUT_SCRIPT"] = path;
  }
  if (!host.Start(ip, env, false)) return false;
  NetCombatCorridor().WriteTo(host.Home() + "/maps/arena.mapa");
  host.Line("name " + name);
  return true;
}

// The server hosts the corridor as a rail arena (every hit kills) with
// the shortest warm-up.
bool HostRailArena(NetHost& server) {
  server.Line("warmup 3");
  server.Line("railarenainstagib 1");
  server.Line("map arena rail");
  return server.WaitFor("console: Map reborned (test map)", 60000);
}

bool Join(NetHost& server, NetHost& client, const std::string& name) {
  client.Line("connect " + server.Address().Text());
  return server.WaitFor("console: " + name + " join the game", kJoinMs);
}

// The first line after `mark` that tells of `victim`'s death by a rail of
// `killer`; empty when none came in time.
std::string WaitForRailFrag(const NetHost& host, const std::string& victim, const std::string& killer, size_t mark,
                            int timeout_ms) {
  const std::string line = "console: " + victim + " was railed by " + killer;
  return host.WaitFor(line, timeout_ms, mark) ? line : std::string();
}

// Waits for a line that holds `text`.
bool WaitForLineWith(const NetHost& host, const std::string& text, int timeout_ms) {
  const int64_t end = netkit::NowMs() + timeout_ms;
  do {
    for (const std::string& l : host.Lines())
      if (l.find(text) != std::string::npos) return true;
    usleep(10000);
  } while (netkit::NowMs() < end);
  return false;
}

std::string Hex(const netkit::Bytes& b) { return netkit::Hex(b); }

void PutWord(netkit::Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void PutFloat(netkit::Bytes& b, float f) {
  uint8_t raw[4];
  std::memcpy(raw, &f, 4);
  b.insert(b.end(), raw, raw + 4);
}

// A fire request (MMP_FIRE, or MMP_FIRERAIL with the colour first).
netkit::Bytes FireRequest(uint8_t kind, uint8_t first, int id, float x, float y, float angle) {
  netkit::Bytes m = {kind, first, 50};
  PutWord(m, id);
  PutWord(m, 0);
  PutFloat(m, x);
  PutFloat(m, y);
  PutFloat(m, angle);
  return m;
}

TEST(VrlNetCombat, ARailFragOnTheServerIsTheSameFragOnEveryClient) {
  vrltest::TempDir dir;
  NetHost server, first, second;
  ASSERT_TRUE(StartOnCorridor(server, dir, "127.0.0.150", "shooter", FireBothWays(300, 30000))) << server.Output();
  ASSERT_TRUE(HostRailArena(server)) << server.Output();
  ASSERT_TRUE(StartOnCorridor(first, dir, "127.0.0.151", "alpha")) << first.Output();
  ASSERT_TRUE(StartOnCorridor(second, dir, "127.0.0.152", "beta")) << second.Output();
  ASSERT_TRUE(Join(server, first, "alpha")) << server.Output() << first.Output();
  ASSERT_TRUE(Join(server, second, "beta")) << server.Output() << second.Output();
  const size_t mark = server.Lines().size();
  const size_t first_mark = first.Lines().size(), second_mark = second.Lines().size();
  // Whoever the server's rail finds first: each client prints the very
  // line the server printed.
  std::string frag;
  for (int waited = 0; frag.empty() && waited < kFragMs; waited += 500)
    for (const char* victim : {"alpha", "beta"})
      if (frag.empty()) frag = WaitForRailFrag(server, victim, "shooter", mark, 250);
  ASSERT_FALSE(frag.empty()) << server.Output();
  EXPECT_TRUE(first.WaitFor(frag, 10000, first_mark)) << frag << "\n" << first.Output();
  EXPECT_TRUE(second.WaitFor(frag, 10000, second_mark)) << frag << "\n" << second.Output();
  EXPECT_EQ(server.Quit(), 0);
}

TEST(VrlNetCombat, AClientsShotIsFiredByTheServer) {
  vrltest::TempDir dir;
  NetHost server, client;
  ASSERT_TRUE(StartOnCorridor(server, dir, "127.0.0.153", "target")) << server.Output();
  ASSERT_TRUE(HostRailArena(server)) << server.Output();
  ASSERT_TRUE(StartOnCorridor(client, dir, "127.0.0.154", "gunner", FireBothWays(300, 30000))) << client.Output();
  const size_t mark = server.Lines().size();
  ASSERT_TRUE(Join(server, client, "gunner")) << server.Output() << client.Output();
  // Only the server makes the shot that kills its own player; the client
  // hears of it like any other death.
  const std::string frag = WaitForRailFrag(server, "target", "gunner", mark, kFragMs);
  ASSERT_FALSE(frag.empty()) << server.Output() << client.Output();
  EXPECT_TRUE(client.WaitFor(frag, 10000)) << client.Output();
}

TEST(VrlNetCombat, ForgedMessagesChangeNothingAndPrintNothing) {
  vrltest::TempDir dir;
  NetHost server, victim, bystander;
  ASSERT_TRUE(StartOnCorridor(server, dir, "127.0.0.155", "host")) << server.Output();
  ASSERT_TRUE(HostRailArena(server)) << server.Output();
  ASSERT_TRUE(StartOnCorridor(victim, dir, "127.0.0.156", "victim")) << victim.Output();
  ASSERT_TRUE(StartOnCorridor(bystander, dir, "127.0.0.157", "bystander")) << bystander.Output();
  ASSERT_TRUE(Join(server, victim, "victim")) << server.Output();
  ASSERT_TRUE(Join(server, bystander, "bystander")) << server.Output();
  const int id = IdOnServer(server, "victim");
  ASSERT_GT(id, 0) << server.Output();
  const int host_id = IdOnServer(server, "host");
  ASSERT_GT(host_id, 0) << server.Output();
  // The lines from here on: the joins have been told.
  ASSERT_TRUE(WaitForLineWith(bystander, "console: victim ", kJoinMs)) << bystander.Output();
  const size_t server_mark = server.Lines().size(), bystander_mark = bystander.Lines().size();

  netkit::Bytes rename = {0x2D};
  PutWord(rename, id);
  vrltest::AppendShortString(rename, "forged", 30);
  netkit::Bytes team = {0x32, 1};
  PutWord(team, id);
  netkit::Bytes respawn = {0x09};
  PutWord(respawn, id);
  netkit::Bytes nan_fire = FireRequest(0x0B, 4, id, 0, 0, 90);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(nan_fire.data() + 7, &nan, 4);
  // Rails from each end of the corridor toward the other, as the victim,
  // and as the host's own player.
  const std::vector<std::string> messages = {Hex(FireRequest(0x0D, 1, id, 80, 51, 90)),
                                             Hex(FireRequest(0x0D, 1, id, 560, 51, 270)),
                                             Hex(FireRequest(0x0D, 1, id, 304, 51, 90)),
                                             Hex(FireRequest(0x0D, 1, id, 304, 51, 270)),
                                             Hex(FireRequest(0x0D, 1, host_id, 80, 51, 90)),
                                             Hex(FireRequest(0x0B, 200, id, 80, 51, 90)),
                                             Hex(nan_fire),
                                             Hex(rename),
                                             Hex(team),
                                             Hex(respawn)};
  std::string bundle = "reliable:";
  for (size_t i = 0; i < messages.size(); ++i) bundle += (i ? "," : "") + messages[i];
  // From another port of the victim's address (it passes the filter of
  // known addresses, but it is not the victim's machine), and from a host
  // that is no player.
  for (const char* from : {"127.0.0.156:40001", "127.0.0.158"}) {
    server.Probe(from, {"--ack", bundle, "sleep:500"});
    server.Probe(from, {"plain:" + Hex(FireRequest(0x0D, 1, id, 560, 51, 270)), "sleep:300"});
  }
  usleep(2000 * 1000);
  // The lines that would tell of an effect: a rename, a team change, a
  // death (late lines of the joins themselves do not count).
  const auto effects = [](const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& l : lines)
      for (const char* word : {"renamed", "joined", " was ", " ate ", "forged"})
        if (l.find(word) != std::string::npos) {
          kept.push_back(l);
          break;
        }
    return kept;
  };
  EXPECT_EQ(effects(server.LinesSince(server_mark)), std::vector<std::string>{}) << server.Output();
  EXPECT_EQ(effects(bystander.LinesSince(bystander_mark)), std::vector<std::string>{}) << bystander.Output();
  // The victim keeps its name and is still listed.
  EXPECT_EQ(IdOnServer(server, "victim"), id) << server.Output();
  EXPECT_EQ(IdOnServer(server, "forged"), -1) << server.Output();
}

}  // namespace
