// The words that tell about the running match, typed into a hosting game
// program and into a second one that joined it on loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;
using Lines = std::vector<std::string>;

TEST(VrlMatchInfoWords, ServerAndClientEachAnswerForTheirRole) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.231")) << server.Output();
  ASSERT_TRUE(client.Start("127.0.0.232", {}, false)) << client.Output();
  client.Line("name lister");
  client.Line("connect " + server.Address().Text());
  ASSERT_TRUE(server.WaitFor("console: lister join the game", 20000)) << server.Output() << client.Output();
  // The client has printed what joining prints.
  ASSERT_TRUE(client.WaitFor("Player created: #1 lister", 20000)) << client.Output();

  EXPECT_EQ(server.Run("ismultip"), Lines{"console: 1"});
  EXPECT_EQ(client.Run("ismultip"), Lines{"console: 2"});
  const Lines path = server.Run("mp?");
  ASSERT_EQ(path.size(), 1u) << server.Output();
  // Colour codes are not on standard output.
  EXPECT_EQ(path[0].rfind("console: /", 0), 0u) << path[0];
  EXPECT_NE(path[0].find("/maps/dm2.mapa"), std::string::npos) << path[0];

  const Lines ids = server.Run("getplayersid");
  ASSERT_EQ(ids.size(), 3u) << server.Output();
  EXPECT_EQ(ids[0], "console: = ID = Name ============ ");
  EXPECT_EQ(ids[1].rfind("console:      0     ", 0), 0u) << ids[1];
  EXPECT_EQ(ids[2], "console:      1     lister");
  // kickplayer without a player id shows the same list after its usage.
  const Lines usage = server.Run("kickplayer");
  ASSERT_EQ(usage.size(), 4u) << server.Output();
  EXPECT_EQ(usage[0], "console: Usage: kickplayer <playerid>");
  EXPECT_EQ(usage[3], "console:      1     lister");

  EXPECT_EQ(client.Run("sv_lock"), Lines{"console: server side multiplayer command."});
  EXPECT_EQ(server.Run("sv_lock"), Lines{"console: Server's commands now locked."});
  EXPECT_EQ(server.Run("fraglimit 7"), Lines{"console: server commands locked!"});
}

}  // namespace
