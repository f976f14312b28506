// The remote console between game programs on loopback: a joined client
// runs a line on its server with the password and sees what it printed; a
// wrong password is refused with one line, a server without a password
// refuses everyone, and an address that keeps guessing is no longer
// answered. The password never shows on the server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;
using Lines = std::vector<std::string>;

constexpr int kNetRconWaitMs = 20000;
const std::string kRefusal = "Invalid rcon password or server's rcon is not set.";

// An acknowledged bundle with one MMP_RCON request, for the probe.
std::string RconStep(const std::string& password, const std::string& line) {
  const std::string text = password + "\r" + line;
  netkit::Bytes m = {0x5C, 0x00, static_cast<uint8_t>(text.size())};
  m.insert(m.end(), text.begin(), text.end());
  return "reliable:" + netkit::Hex(m);
}

// The bytes of one MMP_RCONREPLY with this line, in hex as the probe shows them.
std::string ReplyHex(const std::string& line) {
  netkit::Bytes m = {0x5D, 0x00, static_cast<uint8_t>(line.size())};
  m.insert(m.end(), line.begin(), line.end());
  return "msg=" + netkit::Hex(m);
}

int Count(const Lines& lines, const std::string& part) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

TEST(VrlNetRcon, AJoinedClientRunsALineOnItsServer) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.0.233")) << server.Output();
  server.Line("rconpassword Open5esame");
  ASSERT_TRUE(client.Start("127.0.0.234", {}, false)) << client.Output();
  client.Line("name admin");
  client.Line("connect " + server.Address().Text());
  ASSERT_TRUE(server.WaitFor("console: admin join the game", kNetRconWaitMs)) << server.Output() << client.Output();
  ASSERT_TRUE(client.WaitFor("Player created: #1 admin", kNetRconWaitMs)) << client.Output();

  // Not set on the client yet: nothing is sent.
  EXPECT_EQ(client.Run("rcon fraglimit 7"), Lines{"console: No rcon password set"});
  // The same password in other letter case is taken; the line's output
  // comes back in the order the server printed it, without its echo.
  client.Line("rconpassword OPEN5ESAME");
  client.Line("rcon fraglimit 7");
  ASSERT_TRUE(client.WaitFor("console: RCON: \"fraglimit\" is set to \"7\"", kNetRconWaitMs)) << client.Output();
  EXPECT_EQ(server.Run("fraglimit").at(0).find("\"fraglimit\" is \"7\""), 9u) << server.Output();
  client.Line("rcon getplayersid");
  ASSERT_TRUE(client.WaitFor("console: RCON:      1     admin", kNetRconWaitMs)) << client.Output();
  const Lines got = vrltest::Starting(client.Lines(), "console: RCON: ");
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[got.size() - 3], "console: RCON: = ID = Name ============ ");

  // A wrong password: one refusal line, nothing run.
  client.Line("rconpassword guess");
  client.Line("rcon fraglimit 9");
  ASSERT_TRUE(client.WaitFor("console: RCON: " + kRefusal, kNetRconWaitMs)) << client.Output();
  EXPECT_EQ(server.Run("fraglimit").at(0).find("\"fraglimit\" is \"7\""), 9u) << server.Output();

  // Neither password ever shows on the server.
  EXPECT_EQ(Count(server.Lines(), "OPEN5ESAME"), 0) << server.Output();
  EXPECT_EQ(Count(server.Lines(), "guess"), 0) << server.Output();

  // Only a client uses it.
  EXPECT_EQ(server.Run("rcon status"), Lines{"console: Only clients can use rcon"});
  EXPECT_EQ(server.Run("rcon"), Lines{"console: Usage: rcon <command>"});
}

// The probe joins as a player (the server takes a client's messages only
// from its players), then sends the steps; what it received.
Lines JoinAndSend(NetHost& server, const std::string& from, const std::string& name, const Lines& steps) {
  Lines args = {"--ack", "--gap", "200", "--wait", "1500", "reliable:" + vrltest::NewPlayerHex(name)};
  args.insert(args.end(), steps.begin(), steps.end());
  return server.Probe(from, args);
}

TEST(VrlNetRcon, AServerWithoutPasswordRefusesEveryRequest) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.0.235")) << server.Output();
  // An empty password, a wrong one, and a text without a carriage return
  // (an empty password): each refused with one line, nothing run.
  const Lines lines = JoinAndSend(
      server, "127.0.0.236", "nopass",
      {RconStep("", "fraglimit 3"), RconStep("anything", "fraglimit 3"), "reliable:5c0009667261676c696d6974"});
  EXPECT_EQ(Count(lines, ReplyHex(kRefusal)), 3) << server.Output();
  EXPECT_EQ(server.Run("fraglimit").at(0).find("\"fraglimit\" is \"0\""), 9u) << server.Output();
}

TEST(VrlNetRcon, AnAddressThatKeepsGuessingIsNoLongerAnswered) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.0.237")) << server.Output();
  server.Run("rconpassword Right1");
  // Five wrong guesses are each refused with one line; then that address
  // gets no answer, not even with the right password, and nothing runs.
  Lines steps;
  for (int i = 0; i < 5; ++i) steps.push_back(RconStep("wrong" + std::to_string(i), "fraglimit 3"));
  steps.push_back(RconStep("Right1", "fraglimit 3"));
  Lines lines = JoinAndSend(server, "127.0.0.238", "guesser", steps);
  EXPECT_EQ(Count(lines, ReplyHex(kRefusal)), 5) << server.Output();
  EXPECT_EQ(Count(lines, "msg=5d"), 5);
  EXPECT_EQ(server.Run("fraglimit").at(0).find("\"fraglimit\" is \"0\""), 9u) << server.Output();
  // Another address with the right password is served.
  lines = JoinAndSend(server, "127.0.0.239", "admin", {RconStep("right1", "fraglimit 4")});
  EXPECT_EQ(Count(lines, ReplyHex("\"fraglimit\" is set to \"4\"")), 1) << server.Output();
  EXPECT_EQ(server.Run("fraglimit").at(0).find("\"fraglimit\" is \"4\""), 9u) << server.Output();
}

// The password is the raw text after the word and its one blank: "unset"
// with blanks around it, in any case, clears it (every request is refused
// again), and a value that begins with a blank keeps that blank.
TEST(VrlNetRcon, ThePasswordIsTheRawTextAfterTheWord) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.0.240")) << server.Output();
  server.Run("rconpassword Secret1");
  server.Run("rconpassword  UnSeT ");
  Lines lines = JoinAndSend(server, "127.0.0.241", "first", {RconStep("Secret1", "fraglimit 3")});
  EXPECT_EQ(Count(lines, ReplyHex(kRefusal)), 1) << server.Output();
  EXPECT_EQ(server.Run("fraglimit").at(0).find("\"fraglimit\" is \"0\""), 9u) << server.Output();

  server.Run("rconpassword  Lead5");
  lines = JoinAndSend(server, "127.0.0.242", "second", {RconStep("Lead5", "fraglimit 3")});
  EXPECT_EQ(Count(lines, ReplyHex(kRefusal)), 1) << server.Output();
  lines = JoinAndSend(server, "127.0.0.243", "third", {RconStep(" Lead5", "fraglimit 4")});
  EXPECT_EQ(Count(lines, ReplyHex("\"fraglimit\" is set to \"4\"")), 1) << server.Output();
  EXPECT_EQ(server.Run("fraglimit").at(0).find("\"fraglimit\" is \"4\""), 9u) << server.Output();
  EXPECT_EQ(Count(server.Lines(), "Lead5"), 0) << server.Output();
}

}  // namespace
