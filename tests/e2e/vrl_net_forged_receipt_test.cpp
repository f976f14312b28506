// Addresses that never receive get no stream, whatever is sent in their
// name. A server in a match is watched by a real spectator (the watcher,
// who acknowledges what it gets) for a minute of the server's time, and
// the peers attacked in that minute each receive at most 4 KB:
// - addresses that never joined: a spectator join in the first victim's
//   name, sent in the same instant as the watcher's own, and the watcher's
//   acknowledgement of every acknowledged datagram it receives sent again
//   from the victim (in case the victim's datagrams were the same bytes);
//   a player's join in the second victim's name with no join request, a
//   ping in its name every ten seconds and the same forged
//   acknowledgements. Neither ever joins.
// - the address and port of a player and of a spectator that have just
//   left, having proven they receive while they were in: a join from each,
//   sent right after the server took the leave and never acknowledged.
// The server runs on a fixed clock, so the minute passes in a few seconds
// where the machine is free; it is counted in the questions the server
// asks the watcher. On a busy machine the test stops after 40 s with at
// least twenty seconds of the server's time behind it: the victims then
// must have received nothing at all in the last ten, so that a whole
// minute could bring them no more.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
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
constexpr int64_t kMinuteDeadlineMs = 40000;

Bytes Message(const std::string& hex) {
  Bytes m;
  EXPECT_TRUE(netkit::ParseHex(hex, m)) << hex;
  return m;
}

// A join request (MMP_JOINREQUEST) of a player or a spectator.
Bytes JoinRequest(bool spectator) { return {0x21, 0xFA, 0xBE, static_cast<uint8_t>(spectator ? 1 : 0)}; }

// A question of the server's: an acknowledged bundle of one message of
// kind 0 and four bytes drawn for it.
bool IsQuestion(const Bytes& d) {
  return d.size() == 9 && d[0] == netkit::kReliableBundle && d[1] == 1 && d[3] == 5 && d[4] == 0;
}

// The messages of a bundle, each without its length byte.
std::vector<Bytes> MessagesOf(const Bytes& d) {
  std::vector<Bytes> out;
  if (d.size() < 3 || (d[0] != netkit::kPlainBundle && d[0] != netkit::kReliableBundle)) return out;
  size_t at = 3;
  for (int i = 0; i < d[1] && at < d.size() && at + 1 + d[at] <= d.size(); ++i) {
    out.emplace_back(d.begin() + static_cast<long>(at) + 1, d.begin() + static_cast<long>(at) + 1 + d[at]);
    at += 1 + d[at];
  }
  return out;
}

struct Peer {
  netkit::UdpPort port;
  long bytes = 0;
  int datagrams = 0;
  int questions = 0;
  // Acknowledges every acknowledged bundle it gets, as the game's
  // programs do.
  bool acks = false;
  // Sees every datagram that comes, after it was counted.
  std::function<void(const Bytes&)> seen;
  bool Open(const std::string& ip) {
    const bool ok = port.Open({ip, 0});
    EXPECT_TRUE(ok) << port.Error();
    return ok;
  }
  // Takes what waits for it (waiting up to wait_ms for the first).
  void Drain(const netkit::Endpoint& server, int wait_ms = 0) {
    Bytes d;
    netkit::Endpoint from;
    for (; port.Receive(d, from, wait_ms); wait_ms = 0) {
      bytes += static_cast<long>(d.size());
      ++datagrams;
      questions += IsQuestion(d);
      if (acks && !d.empty() && d[0] == netkit::kReliableBundle) port.SendTo(server, netkit::Ack(netkit::KeyOf(d)));
      if (seen) seen(d);
    }
  }
};

// A minute of the server's time as the watcher counts it, or less when
// the deadline came first: the questions asked and the victims' bytes
// after kSettledQuestions of them.
struct Minute {
  int questions = 0;
  long settled = 0;
};

// Drains the watcher and the victims until the watcher was asked a
// minute's questions or kMinuteDeadlineMs passed; `each` runs every round
// with the questions so far.
Minute WatchAMinute(Peer& watcher, const std::vector<Peer*>& victims, const netkit::Endpoint& server,
                    const std::function<void(int)>& each = {}) {
  const int first = watcher.questions;
  const auto victims_bytes = [&] {
    long sum = 0;
    for (const Peer* v : victims) sum += v->bytes;
    return sum;
  };
  Minute m;
  // Everything waiting is answered at once, so the watcher stays a
  // spectator however fast the server's clock runs.
  for (const int64_t deadline = netkit::NowMs() + kMinuteDeadlineMs;
       m.questions < kQuestionsPerMinute && netkit::NowMs() < deadline;) {
    watcher.Drain(server, 2);
    m.questions = watcher.questions - first;
    if (each) each(m.questions);
    for (Peer* v : victims) v->Drain(server);
    if (m.questions < kSettledQuestions) m.settled = victims_bytes();
  }
  for (Peer* v : victims) v->Drain(server);
  // A short minute shows only that nothing comes any more.
  EXPECT_GE(m.questions, kFewestQuestions);
  if (m.questions < kQuestionsPerMinute) {
    EXPECT_EQ(victims_bytes(), m.settled) << "the victims still receive";
  }
  return m;
}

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
  const Bytes spectator_request = JoinRequest(true);

  // The same instant: the attacker's spectator join and the one in the
  // first victim's name; the player's join in the second victim's name.
  attacker.port.SendTo(to, netkit::Bundle(true, {spectator_request, Message(vrltest::SpectatorJoinHex("eye"))}));
  spectator_victim.port.SendTo(to,
                               netkit::Bundle(true, {spectator_request, Message(vrltest::SpectatorJoinHex("victim"))}));
  player_victim.port.SendTo(to, netkit::Bundle(true, {Message(vrltest::NewPlayerHex("ghost"))}));

  // The attacker's acknowledgements go again from both victims.
  attacker.acks = true;
  long stream = 0;
  int forged_acks = 0, pings = 0;
  attacker.seen = [&](const Bytes& d) {
    stream += static_cast<long>(d.size());
    if (d.empty() || d[0] != netkit::kReliableBundle) return;
    const Bytes ack = netkit::Ack(netkit::KeyOf(d));
    spectator_victim.port.SendTo(to, ack);
    player_victim.port.SendTo(to, ack);
    forged_acks += 2;
  };
  const int64_t start = netkit::NowMs();
  const Minute minute = WatchAMinute(attacker, {&spectator_victim, &player_victim}, to, [&](int questions) {
    // A ping in the ghost's name every ten seconds of the server's time.
    if (questions >= pings * 10) {
      player_victim.port.SendTo(to, netkit::Bundle(false, {{0x1A, 0, 0, 1, 0}}));
      ++pings;
    }
  });
  std::printf(
      "%d questions to the attacker in %lld ms, %ld bytes of stream, %d forged acknowledgements; "
      "spectator victim %ld bytes in %d datagrams, player victim %ld bytes in %d datagrams\n",
      minute.questions, static_cast<long long>(netkit::NowMs() - start), stream, forged_acks, spectator_victim.bytes,
      spectator_victim.datagrams, player_victim.bytes, player_victim.datagrams);
  // The attacker, a real spectator, got the match's stream all along.
  EXPECT_GT(stream, 10 * kVictimBudget);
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

TEST(VrlNetForgedReceipt, AJoinFromTheAddressOfAPeerThatJustLeftGetsAtMostItsAnswerInAMinute) {
  NetHost server;
  ASSERT_TRUE(server.Start("127.0.62.1", {{"VRL_FIXED_CLOCK", "1"}})) << server.Output();
  server.Run("sv_allowspectators 1");
  server.Run("sync 1");
  Peer watcher, player, spectator;
  ASSERT_TRUE(watcher.Open("127.0.62.2"));
  ASSERT_TRUE(player.Open("127.0.62.3"));
  ASSERT_TRUE(spectator.Open("127.0.62.4"));
  const netkit::Endpoint to = server.Address();
  const Bytes spectator_join = Message(vrltest::SpectatorJoinHex("gone"));
  const Bytes player_join = Message(vrltest::NewPlayerHex("leaver", "dovav+default", 5));

  // All three join as the game's programs do, acknowledging everything:
  // the player learns its id from its own description (MMP_PLAYERINFO,
  // the one carrying its join token), the spectator is in once the
  // match's stream reaches it.
  for (Peer* p : {&watcher, &player, &spectator}) p->acks = true;
  vrltest::Described own;
  player.seen = [&](const Bytes& d) {
    for (const Bytes& m : MessagesOf(d)) vrltest::DescribesOwnPlayer(m, 5, own);
  };
  bool watching = false;
  spectator.seen = [&](const Bytes& d) { watching = watching || (!d.empty() && d[0] == netkit::kPlainBundle); };
  watcher.port.SendTo(to, netkit::Bundle(true, {Message(vrltest::SpectatorJoinHex("eye"))}));
  player.port.SendTo(to, netkit::Bundle(true, {JoinRequest(false), player_join}));
  spectator.port.SendTo(to, netkit::Bundle(true, {JoinRequest(true), spectator_join}));
  for (const int64_t deadline = netkit::NowMs() + 30000; (own.id < 0 || !watching) && netkit::NowMs() < deadline;)
    for (Peer* p : {&watcher, &player, &spectator}) p->Drain(to, 1);
  ASSERT_GE(own.id, 0) << server.Output();
  ASSERT_TRUE(watching) << server.Output();

  // Both leave and from then on acknowledge nothing. The moment the
  // server acknowledges a leave it has taken it: a join from that address
  // and port goes at once (the join alone, 73 and 36 bytes, not the
  // datagram that joined, which the server would take for a resend),
  // proving nothing.
  const Bytes player_leave = netkit::Bundle(true, {Message(vrltest::LeavingHex(own.id))});
  const Bytes spectator_leave = netkit::Bundle(true, {Message(vrltest::SpectatorLeaveHex("gone"))});
  struct Leaving {
    Peer& peer;
    Bytes leave, join;
    bool taken = false;
  } leaving[] = {{player, player_leave, netkit::Bundle(true, {player_join})},
                 {spectator, spectator_leave, netkit::Bundle(true, {spectator_join})}};
  for (Leaving& l : leaving) {
    l.peer.acks = false;
    const Bytes taken = netkit::Ack(netkit::KeyOf(l.leave));
    l.peer.seen = [&l, &to, taken](const Bytes& d) {
      if (l.taken || d != taken) return;
      l.taken = true;
      l.peer.bytes = 0;
      l.peer.datagrams = 0;
      l.peer.port.SendTo(to, l.join);
    };
    l.peer.port.SendTo(to, l.leave);
  }
  const Minute minute = WatchAMinute(watcher, {&player, &spectator}, to);
  std::printf("%d questions to the watcher; left player %ld bytes in %d datagrams, left spectator %ld in %d\n",
              minute.questions, player.bytes, player.datagrams, spectator.bytes, spectator.datagrams);
  for (const Leaving& l : leaving) EXPECT_TRUE(l.taken) << server.Output();
  EXPECT_TRUE(server.WaitFor("console: leaver has left the game.", 1000)) << server.Output();
  EXPECT_TRUE(server.WaitFor("console: Spectator gone disconnected.", 1000)) << server.Output();
  EXPECT_LE(player.bytes, kVictimBudget);
  EXPECT_LE(spectator.bytes, kVictimBudget);
  // Neither came back.
  EXPECT_EQ(vrltest::Starting(server.Lines(), "console: leaver join the game").size(), 1u) << server.Output();
  EXPECT_EQ(vrltest::Starting(server.Lines(), "console: gone joined as spectator.").size(), 1u);
  EXPECT_EQ(server.Quit(), 0);
}

}  // namespace
