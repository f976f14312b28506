// A real client joined to a server that lies: the probe stands in for the
// server, accepts the client's join and then sends messages whose weapons,
// powerups, cells and object slots are out of range and whose knock-backs
// and positions are not finite numbers. The client keeps running with its
// player and its match as they were, and still takes a valid message sent
// after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include "vrl_net_host.h"

namespace {

using netkit::Bytes;
using vrltest::NetHost;
using vrltest::Starting;
using vrltest::WeaponDrop;

constexpr int kNetHostileServerWaitMs = 30000;
constexpr uint16_t kOwnId = 4242;

void PutWord(Bytes& m, uint16_t v) {
  m.push_back(static_cast<uint8_t>(v));
  m.push_back(static_cast<uint8_t>(v >> 8));
}
template <class T>
void PutRaw(Bytes& m, T v) {
  uint8_t b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  m.insert(m.end(), b, b + sizeof v);
}

Bytes PowerupDrop(uint8_t powerup, uint16_t id, float x, float y) {
  Bytes m = {0x5A, 30, powerup};
  PutWord(m, id);
  PutWord(m, 0);
  for (float v : {x, y, 0.0f, 0.0f}) PutRaw(m, v);
  return m;
}
Bytes Knockback(uint16_t player, double push_y, double push_x) {
  Bytes m = {0x1C};
  PutWord(m, player);
  PutRaw(m, push_y);
  PutRaw(m, push_x);
  return m;
}
Bytes Damage(uint8_t weapon, uint8_t cause, uint16_t victim, float x) {
  Bytes m = {0x08, weapon, cause, 0};
  PutWord(m, victim);
  PutWord(m, 0);
  PutWord(m, static_cast<uint16_t>(-20));
  PutRaw(m, x);
  PutRaw(m, 100.0f);
  return m;
}
Bytes Cells(uint8_t kind, uint8_t column, uint8_t row) { return {kind, column, row}; }
Bytes ItemTaken(uint8_t column, uint8_t row) {
  Bytes m = {0x06, column, row, 5};
  PutWord(m, kOwnId);
  return m;
}
Bytes Respawn(uint8_t column, uint8_t row) {
  Bytes m = {0x1D, column, row};
  PutWord(m, kOwnId);
  return m;
}

// The lies, each a message of the server's kinds.
std::vector<Bytes> Lies() {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const double dnan = std::numeric_limits<double>::quiet_NaN(), dinf = std::numeric_limits<double>::infinity();
  return {
      // Weapons and powerups outside their tables (the gauntlet and the
      // machinegun are never dropped).
      WeaponDrop(200, 900, 100, 100),
      WeaponDrop(9, 901, 100, 100),
      WeaponDrop(0, 908, 100, 100),
      WeaponDrop(1, 909, 100, 100),
      PowerupDrop(6, 905, 100, 100),
      PowerupDrop(255, 906, 100, 100),
      Damage(200, 0, kOwnId, 100),
      Damage(1, 200, kOwnId, 100),  // cause
      // Positions and pushes that are not finite numbers.
      WeaponDrop(6, 903, nan, 100),
      WeaponDrop(6, 904, 100, inf),
      PowerupDrop(1, 907, -inf, 100),
      Damage(1, 0, kOwnId, nan),
      Knockback(kOwnId, dnan, 0),
      Knockback(kOwnId, 0, dinf),
      Knockback(kOwnId, -dinf, dnan),
      Knockback(kOwnId, 1e300, 0),
      // Cells off the map.
      ItemTaken(251, 3),
      ItemTaken(3, 255),
      Cells(0x05, 251, 0),
      Cells(0x05, 0, 251),
      Respawn(251, 3),
      Respawn(3, 255),
      // Special object slots the map does not use, and a state no object has.
      {0x20, 255, 1},
      {0x20, 200, 1},
      {0x20, 0, 7},
  };
}

// The map checksum of the real server's answer to a join request, from
// the probe's line of the answer ("msg=22<type><result><crc>...").
bool AnsweredCrc(NetHost& server, uint32_t& crc) {
  for (const std::string& l : server.Probe("127.0.83.13", {"--wait", "1000", "reliable:21fabe00"})) {
    const size_t at = l.find(" msg=22");
    if (l.rfind("recv ", 0) != 0 || at == std::string::npos || l.size() < at + 5 + 14) continue;
    Bytes b;
    if (!netkit::ParseHex(l.substr(at + 5, 14), b)) return false;
    crc = static_cast<uint32_t>(b[3] | b[4] << 8 | b[5] << 16 | b[6] << 24);
    return true;
  }
  return false;
}

// What the client shows of its match: its players, lying objects, and the
// start of a short recording without its clock (players, items present,
// doors and buttons).
std::vector<std::string> Shown(NetHost& client, int n) {
  std::vector<std::string> shown;
  for (const char* word : {"svinfo", "objdump"})
    for (const std::string& l : client.Run(word)) shown.push_back(l);
  for (const std::string& record : vrltest::RecordedStart(client, "shown" + std::to_string(n), kNetHostileServerWaitMs))
    for (const char* kept : {"DDEMO_ADDPLAYER ", "DDEMO_ITEMRESPAWN ", "DDEMO_OBJCHANGESTATE ", "DDEMO_WEAPON",
                             "DDEMO_POWERUP", "DDEMO_RECORDINFO ", "("})
      if (record.rfind(kept, 0) == 0) shown.push_back(record);
  return shown;
}

// Whether something binds `at` within the wait (it can no longer be bound).
bool TakenSoon(const netkit::Endpoint& at) {
  const int64_t end = netkit::NowMs() + kNetHostileServerWaitMs;
  do {
    if (netkit::UdpPort port; !port.Open(at)) return true;
    usleep(10000);
  } while (netkit::NowMs() < end);
  return false;
}

// The lines of `a` that `b` lacks.
std::vector<std::string> OnlyIn(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> out;
  for (const std::string& l : a)
    if (std::find(b.begin(), b.end(), l) == b.end()) out.push_back(l);
  return out;
}

// A real server (on `server_ip`) tells its map's checksum and quits; the
// probe then serves the join of the client (on `client_ip`, named
// "target") from the server's address and port, its player kOwnId at
// (320, 200). Fatal failures end the calling test.
void JoinProbeServer(NetHost& server, NetHost& client, const std::string& server_ip, const std::string& client_ip) {
  ASSERT_TRUE(server.Start(server_ip)) << server.Output();
  uint32_t crc = 0;
  ASSERT_TRUE(AnsweredCrc(server, crc)) << server.Output();
  EXPECT_EQ(server.Quit(), 0);
  ASSERT_TRUE(client.Start(client_ip, {}, false)) << client.Output();
  client.Line("name target");
  char plan[64];
  std::snprintf(plan, sizeof plan, "dm2:%08x:%u:320:200", crc, kOwnId);
  const std::string at = server.Address().Text();
  auto served = std::async(std::launch::async, [&] {
    return server.Probe(at, {"--serve", plan, "--ack", "--quiet", "--wait", "2000"}, client.Address().Text());
  });
  ASSERT_TRUE(TakenSoon(server.Address())) << "the probe did not bind " << at;
  client.Line("connect " + at);
  const std::vector<std::string> serving = served.get();
  ASSERT_NE(std::find(serving.begin(), serving.end(), "served player 4242 " + client.Address().Text()), serving.end())
      << ::testing::PrintToString(serving) << client.Output();
  ASSERT_TRUE(client.WaitFor("Player created: #0 target", kNetHostileServerWaitMs)) << client.Output();
}

TEST(VrlNetHostileServer, AClientSurvivesOutOfRangeAndNonFiniteMessagesUnchanged) {
  NetHost server, client;
  ASSERT_NO_FATAL_FAILURE(JoinProbeServer(server, client, "127.0.83.11", "127.0.83.12"));
  const std::string at = server.Address().Text();
  // Settled: what it shows stays the same.
  std::vector<std::string> before = Shown(client, 1);
  for (int n = 2; n < 20; ++n) {
    const std::vector<std::string> again = Shown(client, n);
    if (again == before) break;
    before = again;
  }
  // Each lie reliable and plain, then one honest lying weapon.
  std::vector<std::string> steps = {"--ack", "--quiet", "--wait", "1000"};
  for (const Bytes& lie : Lies()) {
    steps.push_back("reliable:" + netkit::Hex(lie));
    steps.push_back("plain:" + netkit::Hex(lie));
  }
  steps.push_back("reliable:" + netkit::Hex(WeaponDrop(6, 902, 100, 100)));
  server.Probe(at, steps, client.Address().Text());
  // The honest message is taken once the lies before it were dropped.
  const int64_t end = netkit::NowMs() + kNetHostileServerWaitMs;
  std::vector<std::string> objects = Starting(client.Run("objdump"), "console: weapon #");
  while (objects.empty() && netkit::NowMs() < end) {
    usleep(100000);
    objects = Starting(client.Run("objdump"), "console: weapon #");
  }
  ASSERT_EQ(objects.size(), 1u) << client.Output();
  EXPECT_EQ(objects[0].rfind("console: weapon #902 ", 0), 0u) << objects[0];
  ASSERT_TRUE(client.Running()) << client.Output();
  // Apart from that weapon, nothing changed.
  std::vector<std::string> after = Shown(client, 30);
  after.erase(std::remove_if(after.begin(), after.end(),
                             [](const std::string& l) {
                               return l.rfind("console: weapon #902 ", 0) == 0 || l.rfind("DDEMO_WEAPON", 0) == 0;
                             }),
              after.end());
  EXPECT_EQ(after, before) << "now: " << ::testing::PrintToString(OnlyIn(after, before))
                           << "\nbefore: " << ::testing::PrintToString(OnlyIn(before, after)) << client.Output();
  EXPECT_EQ(Starting(before, "DDEMO_ADDPLAYER ").size(), 1u) << ::testing::PrintToString(before);
  EXPECT_EQ(client.Quit(), 0) << client.Output();
}

// A reward of a kind the client has no sound for is still the server's
// word: the client takes it as it takes the others, and its recording
// keeps it, so that the playback shows what the client showed.
TEST(VrlNetHostileServer, ARewardOfAnyKindIsTakenAndRecorded) {
  NetHost server, client;
  ASSERT_NO_FATAL_FAILURE(JoinProbeServer(server, client, "127.0.83.14", "127.0.83.15"));
  const std::string at = server.Address().Text();
  client.Line("ps");  // the trace of every message that reaches the dispatcher
  const auto reward = [](uint8_t kind) {
    Bytes m = {0x29, kind};
    PutWord(m, kOwnId);
    return netkit::Hex(m);
  };
  const std::vector<std::string> records = vrltest::RecordedDuring(
      client, "rewards",
      [&] {
        const size_t mark = client.Lines().size();
        server.Probe(at, {"--ack", "--quiet", "--wait", "500", "reliable:" + reward(7) + "," + reward(1)},
                     client.Address().Text());
        // Both reached the dispatcher, which handles them at once.
        const std::string traced = vrltest::RecvLine(at, 0x29);
        for (int64_t end = netkit::NowMs() + kNetHostileServerWaitMs; netkit::NowMs() < end; usleep(20000)) {
          const std::vector<std::string> since = client.LinesSince(mark);
          if (std::count(since.begin(), since.end(), traced) >= 2) break;
        }
      },
      kNetHostileServerWaitMs);
  EXPECT_EQ(Starting(records, "DDEMO_REWARD "),
            (std::vector<std::string>{"DDEMO_REWARD player=4242 reward=7", "DDEMO_REWARD player=4242 reward=1"}))
      << ::testing::PrintToString(records) << client.Output();
  EXPECT_EQ(client.Quit(), 0) << client.Output();
}

}  // namespace
