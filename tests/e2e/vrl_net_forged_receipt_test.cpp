// Addresses that never receive get no stream, whatever is sent in their
// name. A server in a match is watched by a real spectator (the attacker,
// who acknowledges what it gets) for a minute of the server's time. In
// that minute two victims are attacked at once:
// - a spectator join in the first victim's name, sent in the same instant
//   as the attacker's own, and the attacker's acknowledgement of every
//   acknowledged datagram it receives sent again from the victim (in case
//   the victim's datagrams were the same bytes);
// - a player's join in the second victim's name with no join request, a
//   ping in its name every ten seconds and the same forged
//   acknowledgements.
// Each victim receives at most 4 KB; neither ever joins. The server runs
// on a fixed clock, so the minute passes in a few seconds where the
// machine is free; it is counted in the questions the server asks the
// attacker. On a busy machine the test stops after 40 s with at least
// twenty seconds of the server's time behind it: the victims then must
// have received nothing at all in the last ten, so that a whole minute
// could bring them no more.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vrl_net_host.h"

namespace {

using netkit::Bytes;
using vrltest::NetHost;

constexpr int kQuestionsPerMinute = 60;
// Seconds of the server's time after which a victim receives nothing more
// (its answer's resends and the wait for its join are long over), and the
// fewest the test must see.
constexpr int kSettledQuestions = 10, kFewestQuestions = 20;
constexpr long kVictimBudget = 4096;

Bytes Message(const std::string& hex) {
  Bytes m;
  EXPECT_TRUE(netkit::ParseHex(hex, m)) << hex;
  return m;
}

struct Peer {
  netkit::UdpPort port;
  long bytes = 0;
  int datagrams = 0;
  bool Open(const std::string& ip) {
    const bool ok = port.Open({ip, 0});
    EXPECT_TRUE(ok) << port.Error();
    return ok;
  }
  // Counts what waits for it.
  void Drain() {
    Bytes d;
    netkit::Endpoint from;
    while (port.Receive(d, from, 0)) {
      bytes += static_cast<long>(d.size());
      ++datagrams;
    }
  }
};

TEST(VrlNetForgedReceipt, AddressesThatNeverReceiveGetAtMostTheirAnswerInAMinute) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.61.1", {{"VRL_FIXED_CLOCK", "1"}})) << server.Output();
  server.Run("sv_allowspectators 1");
  server.Run("sync 1");
  Peer attacker, spectator_victim, player_victim;
  ASSERT_TRUE(attacker.Open("127.0.61.2"));
  ASSERT_TRUE(spectator_victim.Open("127.0.61.3"));
  ASSERT_TRUE(player_victim.Open("127.0.61.4"));
  const netkit::Endpoint to = server.Address();
  const Bytes spectator_request = {0x21, 0xFA, 0xBE, 0x01};

  // The same instant: the attacker's spectator join and the one in the
  // first victim's name; the player's join in the second victim's name.
  attacker.port.SendTo(to, netkit::Bundle(true, {spectator_request, Message(vrltest::SpectatorJoinHex("eye"))}));
  spectator_victim.port.SendTo(to,
                               netkit::Bundle(true, {spectator_request, Message(vrltest::SpectatorJoinHex("victim"))}));
  player_victim.port.SendTo(to, netkit::Bundle(true, {Message(vrltest::NewPlayerHex("ghost"))}));

  // The server asks a peer that acknowledges everything once after each
  // second of silence: sixty questions take at least a minute of its time.
  int questions = 0, forged_acks = 0, pings = 0;
  long stream = 0, settled = 0;
  const int64_t start = netkit::NowMs(), deadline = start + 40000;
  while (questions < kQuestionsPerMinute && netkit::NowMs() < deadline) {
    Bytes d;
    netkit::Endpoint from;
    // Everything waiting is answered at once, so the attacker stays a
    // spectator however fast the server's clock runs.
    for (int wait_ms = 2; attacker.port.Receive(d, from, wait_ms); wait_ms = 0) {
      stream += static_cast<long>(d.size());
      if (!d.empty() && d[0] == netkit::kReliableBundle) {
        questions += d.size() == 9 && d[1] == 1 && d[3] == 5 && d[4] == 0;
        const Bytes ack = netkit::Ack(netkit::KeyOf(d));
        attacker.port.SendTo(to, ack);
        spectator_victim.port.SendTo(to, ack);
        player_victim.port.SendTo(to, ack);
        forged_acks += 2;
      }
    }
    // A ping in the ghost's name every ten seconds of the server's time.
    if (questions >= pings * 10) {
      player_victim.port.SendTo(to, netkit::Bundle(false, {{0x1A, 0, 0, 1, 0}}));
      ++pings;
    }
    spectator_victim.Drain();
    player_victim.Drain();
    if (questions < kSettledQuestions) settled = spectator_victim.bytes + player_victim.bytes;
  }
  spectator_victim.Drain();
  player_victim.Drain();
  std::printf(
      "%d questions to the attacker in %lld ms, %ld bytes of stream, %d forged acknowledgements; "
      "spectator victim %ld bytes in %d datagrams, player victim %ld bytes in %d datagrams\n",
      questions, static_cast<long long>(netkit::NowMs() - start), stream, forged_acks, spectator_victim.bytes,
      spectator_victim.datagrams, player_victim.bytes, player_victim.datagrams);
  // The attacker, a real spectator, got the match's stream all along.
  ASSERT_GE(questions, kFewestQuestions) << server.Output();
  if (questions < kQuestionsPerMinute) {
    EXPECT_EQ(spectator_victim.bytes + player_victim.bytes, settled) << "the victims still receive";
  }
  EXPECT_GT(stream, 10 * kVictimBudget);
  // The attacker, a real spectator, got the match's stream all along.
  EXPECT_TRUE(server.WaitFor("console: eye joined as spectator.", 1000)) << server.Output();
  EXPECT_LE(spectator_victim.bytes, kVictimBudget);
  EXPECT_LE(player_victim.bytes, kVictimBudget);
  for (const std::string& l : server.Lines()) {
    EXPECT_EQ(l.find("victim joined"), std::string::npos) << l;
    EXPECT_EQ(l.find("ghost join"), std::string::npos) << l;
  }
  for (const std::string& l : server.Run("svinfo")) EXPECT_EQ(l.find("ghost"), std::string::npos) << l;
  EXPECT_EQ(server.Quit(), 0);
}

}  // namespace
