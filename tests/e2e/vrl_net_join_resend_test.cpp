// A player's own join reaching the server a second time leaves the player
// playing, whatever the server made of the name and model since: a late
// network duplicate of the join that comes after the player renamed, and
// a join sent again because its acknowledgement was lost, delivered again
// while strangers' joins flood the server, on a capture-the-flag server
// that lacks the player's skin (it keeps the team's skin for him). The
// client talks to the server through a relay that loses or repeats the
// bundle of the join.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "join_flood.h"
#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

constexpr int kResendJoinMs = 30000;
// The marks of delivered bundles last 6 s: the late copy of the join comes
// well after that, so the server takes it as new.
constexpr int kResendLateMs = 10000;

// A relay on `listen` (whose far end is `via`) between a client and the
// server that picks the client's join (the first bundle with a message of
// kind 01) as `pick` says.
bool ResendStartRelay(netkit::ChildProcess& relay, const vrltest::TempDir& dir, const netkit::Endpoint& listen,
                      const netkit::Endpoint& via, const NetHost& server, const std::vector<std::string>& pick) {
  std::vector<std::string> argv = {
      vrltest::NetToolPath("net_relay"), "--listen", listen.Text(), "--via", via.Text(), "--target",
      server.Address().Text(),           "--pick",   "01"};
  argv.insert(argv.end(), pick.begin(), pick.end());
  return relay.Start(argv, {}, dir / "relay.txt") && relay.WaitForText("relay listen=", 10000);
}

// What a failing check shows: the last lines of the server and of the
// client, and all the relay said (a few lines).
constexpr size_t kShownLines = 80;
std::string Shown(const NetHost& server, const NetHost& client, const netkit::ChildProcess& relay) {
  return "--- server's last lines:\n" + server.LastLines(kShownLines) + "--- client's last lines:\n" +
         client.LastLines(kShownLines) + "--- relay:\n" + relay.Output();
}

// The client's player `name` plays on: neither program tells of a drop by
// the time-out, and what the client says reaches the server in that name.
void ExpectPlayingOn(NetHost& server, NetHost& client, const netkit::ChildProcess& relay, const std::string& name) {
  for (const NetHost* host : {&server, &client})
    for (const std::string& l : host->Lines())
      EXPECT_EQ(l.find("dropped by timeout"), std::string::npos) << l << "\n" << Shown(server, client, relay);
  const size_t mark = server.Lines().size();
  client.Line("say still here");
  EXPECT_TRUE(server.WaitFor("console: " + name + ": still here", kResendJoinMs, mark)) << Shown(server, client, relay);
}

// A skin of the kestrel model named green, made of its red one: a skin the
// client has and the server lacks.
void AddGreenKestrel(const std::string& home) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(home) / "models" / "kestrel";
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    const std::string file = e.path().filename().string();
    if (file.rfind("red_", 0) == 0) fs::copy_file(e.path(), folder / ("green_" + file.substr(4)));
  }
  std::stringstream text;
  text << std::ifstream(folder / "red.vmdl", std::ios::binary).rdbuf();
  std::string vmdl = text.str();
  const size_t name = vmdl.find("name=red");
  if (name != std::string::npos) vmdl.replace(name, 8, "name=green");
  std::ofstream(folder / "green.vmdl", std::ios::binary) << vmdl;
}

// The player joins, renames, and the relay sends the server a copy of the
// join ten seconds after the first: the server takes it (its mark of
// the first is gone) and sees its own player's join token under the old
// name.
TEST(VrlNetJoinResend, ALateCopyOfAPlayersJoinAfterARenameLeavesThePlayerPlaying) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.71.1")) << server.Output();
  vrltest::TempDir dir;
  const netkit::Endpoint listen{"127.0.71.3", netkit::FreePort("127.0.71.3")};
  const netkit::Endpoint via{"127.0.71.4", netkit::FreePort("127.0.71.4")};
  netkit::ChildProcess relay;
  ASSERT_TRUE(ResendStartRelay(relay, dir, listen, via, server, {"--pick-late", std::to_string(kResendLateMs)}))
      << relay.Output();
  ASSERT_TRUE(client.Start("127.0.71.2", {}, false)) << client.Output();
  client.Line("name early");
  client.Line("connect " + listen.Text());
  ASSERT_TRUE(server.WaitFor("console: early join the game", kResendJoinMs)) << server.Output() << client.Output();
  ASSERT_TRUE(client.WaitForPlayerTold("player", kResendJoinMs)) << client.Output();
  const int id = vrltest::IdOnServer(server, "early");
  size_t mark = server.Lines().size();
  client.Line("name late");
  ASSERT_TRUE(server.WaitFor("console: early renamed to late", kResendJoinMs, mark)) << server.Output();
  // The server traces what it receives while the late copy comes.
  ASSERT_EQ(server.Run("ps"), std::vector<std::string>{"console: PS ENABLED"});
  mark = server.Lines().size();
  ASSERT_FALSE(relay.WaitForText("picked late copy sent", 0)) << "the copy came before the rename";
  ASSERT_TRUE(relay.WaitForText("picked late copy sent", kResendJoinMs)) << relay.Output();
  // The first acknowledgement of the join was the first copy's.
  ASSERT_TRUE(relay.WaitForText("picked ack passed", kResendJoinMs, 1)) << relay.Output();
  server.Run("ps");
  const std::vector<std::string> since = server.LinesSince(mark);
  EXPECT_NE(std::find(since.begin(), since.end(), vrltest::RecvLine(via.Text(), 0x01)), since.end())
      << "the copy was not taken: " << server.Output();

  // Still the same player, under its new name, and the client plays on.
  const std::map<std::string, int> listed = vrltest::PlayersListed(server);
  EXPECT_EQ(listed.count("early"), 0u) << server.Output();
  ASSERT_EQ(listed.count("late"), 1u) << server.Output();
  EXPECT_EQ(listed.at("late"), id);
  ExpectPlayingOn(server, client, relay, "late");
  EXPECT_EQ(relay.Stop(), 0);
  EXPECT_EQ(client.Quit(), 0);
  EXPECT_EQ(server.Quit(), 0);
}

// On a capture-the-flag server without the client's skin the player is
// kept with the team's skin. Strangers flood the server with joins, so the
// client's join is delivered without a mark; its first acknowledgement is
// lost, the client sends the join again, and the server takes it again.
TEST(VrlNetJoinResend, AJoinSentAgainUnderAJoinFloodOnAServerWithoutTheSkinLeavesThePlayerPlaying) {
  NetHost server, client;
  vrltest::TempDir dir;
  netkit::ChildProcess relay;
  ASSERT_TRUE(server.Start("127.0.71.11")) << Shown(server, client, relay);
  size_t mark = server.Lines().size();
  server.Line("map ctf1 ctf");
  ASSERT_TRUE(server.WaitFor("console: Map reborned (Twin Forts)", kResendJoinMs, mark))
      << Shown(server, client, relay);
  const netkit::Endpoint listen{"127.0.71.13", netkit::FreePort("127.0.71.13")};
  const netkit::Endpoint via{"127.0.71.14", netkit::FreePort("127.0.71.14")};
  ASSERT_TRUE(ResendStartRelay(relay, dir, listen, via, server, {"--pick-acks-lost", "1"}))
      << Shown(server, client, relay);
  client.PrepareHome(AddGreenKestrel);
  ASSERT_TRUE(client.Start("127.0.71.12", {}, false)) << Shown(server, client, relay);
  client.Line("name skinned");
  const std::vector<std::string> set = client.Run("model kestrel+green");
  ASSERT_TRUE(std::any_of(set.begin(), set.end(), [](const std::string& l) {
    return l.rfind("console: \"model\" is set to kestrel+green", 0) == 0;
  })) << Shown(server, client, relay);

  vrltest::JoinFlood flood;
  flood.Start(server.Address(), "127.0.72", vrltest::kJoinFloodSenders, vrltest::kJoinFloodPerSecond);
  ASSERT_TRUE(flood.WaitForAcknowledged(vrltest::kJoinFloodFills, kResendJoinMs))
      << "the flood did not reach the server\n"
      << Shown(server, client, relay);
  mark = server.Lines().size();
  client.Line("connect " + listen.Text());
  ASSERT_TRUE(server.WaitFor("console: skinned join the game", kResendJoinMs, mark)) << Shown(server, client, relay);
  ASSERT_TRUE(relay.WaitForText("picked ack lost", kResendJoinMs)) << Shown(server, client, relay);
  // The acknowledgement of the join sent again: the server has taken it.
  ASSERT_TRUE(relay.WaitForText("picked ack passed", kResendJoinMs)) << Shown(server, client, relay);
  const std::map<std::string, int> listed = vrltest::PlayersListed(server);
  flood.Stop();
  EXPECT_EQ(listed.count("skinned"), 1u) << Shown(server, client, relay);
  ExpectPlayingOn(server, client, relay, "skinned");
  EXPECT_EQ(relay.Stop(), 0) << Shown(server, client, relay);
  EXPECT_EQ(client.Quit(), 0) << Shown(server, client, relay);
  EXPECT_EQ(server.Quit(), 0) << Shown(server, client, relay);
}

}  // namespace
