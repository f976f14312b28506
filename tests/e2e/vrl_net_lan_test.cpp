// Games on the local network between programs on loopback: a server
// answers a query with its game's row (a few times a second per sender at
// most), and a server's invitation makes a program in the menu join it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;

constexpr int kNetLanWaitMs = 20000;

int CountContaining(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (const std::string& l : lines) {
    for (size_t at = l.find(part); at != std::string::npos; at = l.find(part, at + 1)) ++n;
  }
  return n;
}

TEST(VrlNetLan, AServerAnswersQueriesWithItsGameAtAFewASecond) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.0.243")) << server.Output();
  // Run, not only sent: the name is set before the query comes.
  server.Run("sv_hostname LanParty");
  // One query: one answer with the magic, the counts, the type, the host
  // name and the map.
  std::vector<std::string> lines =
      server.Probe("127.0.0.245", {"--stop-after", "1", "--wait", "5000", "plain:47fabe00"});
  netkit::Bytes host = {8};
  for (char c : std::string("LanParty")) host.push_back(static_cast<uint8_t>(c));
  ASSERT_EQ(CountContaining(lines, " msg=55fabe"), 1) << server.Output();
  EXPECT_EQ(CountContaining(lines, netkit::Hex(host)), 1);
  // Thirty queries at once: no more than the allowance is answered.
  std::vector<std::string> args = {"--wait", "1500"};
  for (int i = 0; i < 30; ++i) args.push_back("plain:47fabe00");
  lines = server.Probe("127.0.0.246", args);
  const int answers = CountContaining(lines, " msg=55fabe");
  EXPECT_GE(answers, 1);
  EXPECT_LE(answers, 10);
}

TEST(VrlNetLan, AnInvitedProgramInTheMenuJoinsTheServer) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.247")) << server.Output();
  ASSERT_TRUE(client.Start("127.0.0.248", {}, false)) << client.Output();
  client.Line("name invited");
  // Invitations go to the inviter's own port number.
  const std::string port = std::to_string(server.Address().port);
  client.Line("sv_port " + port);
  ASSERT_TRUE(client.WaitFor("console: sv_port is set to \"" + port + "\"", kNetLanWaitMs)) << client.Output();
  server.Line("ipinvite 127.0.0.248");
  EXPECT_TRUE(server.WaitFor("console: ipinvite: 127.0.0.248 has received your invitation.", kNetLanWaitMs))
      << server.Output() << client.Output();
  EXPECT_TRUE(server.WaitFor("console: invited join the game", kNetLanWaitMs)) << server.Output() << client.Output();
}

TEST(VrlNetLan, WithAutoConnectOffTheInvitedProgramSaysHowToJoin) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.249")) << server.Output();
  ASSERT_TRUE(client.Start("127.0.0.250", {}, false)) << client.Output();
  const std::string port = std::to_string(server.Address().port);
  client.Line("c_autoconnectoninvite 0");
  client.Line("sv_port " + port);
  ASSERT_TRUE(client.WaitFor("console: sv_port is set to \"" + port + "\"", kNetLanWaitMs)) << client.Output();
  server.Line("ipinvite 127.0.0.250");
  EXPECT_TRUE(client.WaitFor(
      "console: You have received invite from 127.0.0.249. Type \"connect 127.0.0.249\" to joingame.", kNetLanWaitMs))
      << client.Output();
  EXPECT_TRUE(server.WaitFor("console: ipinvite: 127.0.0.250 has received your invitation.", kNetLanWaitMs))
      << server.Output();
  // Nothing joined.
  EXPECT_EQ(client.Run("ismultip"), std::vector<std::string>{"console: 0"});
}

}  // namespace
