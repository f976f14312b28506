// Votes between a hosting game program and a client on loopback: a
// client's call refused by the server's switches, a call that passes when
// both players agree and runs its line on the server, and one cancelled
// when the votes are split.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

constexpr int kNetVotesWaitMs = 20000;

TEST(VrlNetVotes, AClientsCallIsRefusedPassedOrCancelledByTheServer) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.241")) << server.Output();
  ASSERT_TRUE(client.Start("127.0.0.242", {}, false)) << client.Output();
  client.Line("name voter");
  client.Line("connect " + server.Address().Text());
  ASSERT_TRUE(server.WaitFor("console: voter join the game", kNetVotesWaitMs)) << server.Output() << client.Output();
  ASSERT_TRUE(client.WaitFor("Player created: #1 voter", kNetVotesWaitMs)) << client.Output();

  // A kind the server switched off, and switched off before the call is
  // typed: the call comes by the network, which can be quicker than the
  // server's own next console line.
  server.Run("sv_allowvote_map 0");
  client.Line("callvote map dm2");
  EXPECT_TRUE(client.WaitFor("console: Your VOTE was not accepted by server.", kNetVotesWaitMs)) << client.Output();

  // Both players for it: passed at the server's next count, the line run there.
  client.Line("callvote fraglimit 7");
  ASSERT_TRUE(server.WaitFor("console: voter called a VOTE: fraglimit 7", kNetVotesWaitMs)) << server.Output();
  ASSERT_TRUE(client.WaitFor("console: voter called a VOTE: fraglimit 7", kNetVotesWaitMs)) << client.Output();
  EXPECT_EQ(client.Run("vote yes"), std::vector<std::string>{"console: You already voted.."});
  server.Line("vote yes");
  EXPECT_TRUE(client.WaitFor("console: VOTE Passed (fraglimit 7)", kNetVotesWaitMs)) << client.Output();
  EXPECT_TRUE(server.WaitFor("console: VOTE Passed (fraglimit 7)", kNetVotesWaitMs)) << server.Output();
  EXPECT_EQ(server.Run("fraglimit").at(0).find("\"fraglimit\" is \"7\""), 9u) << server.Output();

  // One for, one against, of two: cancelled.
  client.Line("callvote timelimit 3");
  ASSERT_TRUE(server.WaitFor("console: voter called a VOTE: timelimit 3", kNetVotesWaitMs)) << server.Output();
  server.Line("vote no");
  EXPECT_TRUE(client.WaitFor("console: VOTE cancelled...", kNetVotesWaitMs)) << client.Output();
  EXPECT_TRUE(server.WaitFor("console: VOTE Cancelled...", kNetVotesWaitMs)) << server.Output();
  EXPECT_EQ(server.Run("timelimit").at(0).find("\"timelimit\" is \"10\""), 9u) << server.Output();
}

}  // namespace
