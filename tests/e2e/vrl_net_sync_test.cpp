// Player-state synchronisation between real game programs on loopback: a
// client's scripted movement reaches the server (seen through the updates
// the server passes on to a spectator, here the probe), and with six
// players the bundles stay within one message.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "vrl_net_host.h"

namespace {

using vrltest::IdOnServer;
using vrltest::NetHost;

constexpr int kNetSyncJoinMs = 20000;

bool StartSyncClient(NetHost& client, const std::string& ip, const std::string& name,
                     const std::map<std::string, std::string>& env = {}) {
  if (!client.Start(ip, env, false)) return false;
  client.Line("name " + name);
  return true;
}

uint8_t HexByte(const std::string& s, size_t at) {
  return static_cast<uint8_t>(std::stoi(s.substr(at, 2), nullptr, 16));
}

// The x positions, in order, of every update about player `id` in the
// probe's lines ("msg=" followed by the message in hex).
std::vector<float> PositionsOf(const std::vector<std::string>& lines, int id) {
  std::vector<float> xs;
  for (const std::string& l : lines) {
    for (size_t at = l.find("msg="); at != std::string::npos; at = l.find("msg=", at + 4)) {
      const std::string hex = l.substr(at + 4, l.find(' ', at) - at - 4);
      if (hex.size() < 2) continue;
      const uint8_t kind = HexByte(hex, 0);
      size_t x_at = 0;
      if (kind == 0x03 && hex.size() == 38) x_at = 7;
      else if (kind == 0x4A && hex.size() == 26) x_at = 5;
      else continue;
      if ((HexByte(hex, 2) | HexByte(hex, 4) << 8) != id) continue;
      uint8_t b[4];
      for (int i = 0; i < 4; ++i) b[i] = HexByte(hex, 2 * (x_at + static_cast<size_t>(i)));
      float x;
      std::memcpy(&x, b, 4);
      xs.push_back(x);
    }
  }
  return xs;
}

// MMP_SPECTATORJOIN with the name, in hex.
std::string SpectatorJoin(const std::string& name) {
  std::string hex = "25";
  char b[3];
  std::snprintf(b, sizeof b, "%02x", static_cast<unsigned>(name.size()));
  hex += b;
  for (char c : name) {
    std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(c));
    hex += b;
  }
  hex.append(2 * (30 - name.size()), '0');
  return hex;
}

TEST(VrlNetSync, TheClientsPlayerMovesOnTheServerFromItsUpdates) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.140")) << server.Output();
  server.Line("sv_allowspectators 1");
  // The client holds the right arrow from its 300th frame on, long after
  // it has joined.
  vrltest::TempDir dir;
  const std::string script = dir / "input.txt";
  std::ofstream(script) << "300 key down rightarrow\n";
  ASSERT_TRUE(StartSyncClient(client, "127.0.0.141", "runner", {{"VRL_INPUT_SCRIPT", script}})) << client.Output();
  client.Line("connect " + server.Address().Text());
  ASSERT_TRUE(server.WaitFor("console: runner join the game", kNetSyncJoinMs)) << server.Output();
  const int id = IdOnServer(server, "runner");
  ASSERT_GT(id, 0) << server.Output();

  // The probe joins as a spectator: a server with one client passes that
  // client's updates on to its spectators as they arrive.
  const auto lines =
      server.Probe("127.0.0.142", {"--ack", "--wait", "100", "reliable:" + SpectatorJoin("probe"), "sleep:9000"});
  ASSERT_TRUE(server.WaitFor("console: probe joined as spectator.", 1000)) << server.Output();
  const std::vector<float> xs = PositionsOf(lines, id);
  ASSERT_GE(xs.size(), 20u) << server.Output();
  float lowest = xs.front(), highest = xs.front();
  for (float x : xs) {
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
  }
  // Running right: the player's x grows on the server.
  EXPECT_GT(highest - lowest, 32.0f) << "x from " << lowest << " to " << highest;
  EXPECT_GT(xs.back(), xs.front());
}

TEST(VrlNetSync, SixPlayersBundlesStayWithinOneMessage) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.0.143")) << server.Output();
  server.Line("sv_maxplayers 8");
  NetHost clients[5];
  for (int i = 0; i < 5; ++i) {
    const std::string name = "c" + std::to_string(i);
    ASSERT_TRUE(StartSyncClient(clients[i], "127.0.0." + std::to_string(144 + i), name)) << clients[i].Output();
    clients[i].Line("connect " + server.Address().Text());
    ASSERT_TRUE(server.WaitFor("console: " + name + " join the game", kNetSyncJoinMs)) << server.Output();
  }
  // Players falling to the ground after their spawn send full updates: the
  // largest bundles. Play a few seconds.
  usleep(5000 * 1000);
  const std::string warning = "WARNING: network queued size too big";
  for (const std::string& l : server.Lines()) EXPECT_EQ(l.find(warning), std::string::npos) << l;
  for (NetHost& c : clients)
    for (const std::string& l : c.Lines()) EXPECT_EQ(l.find(warning), std::string::npos) << l;
  // Every client hears of every other player: each lists all six.
  for (NetHost& c : clients) {
    int listed = 0;
    for (const std::string& l : c.Run("svinfo"))
      if (l.find("|Player \"") != std::string::npos) ++listed;
    EXPECT_EQ(listed, 6) << c.Output();
  }
}

}  // namespace
