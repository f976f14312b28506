// Addresses that never receive get no stream, whatever is sent in their
// name. A server in a match is watched by a real spectator (the watcher,
// who acknowledges what it gets); the server's time is counted in the
// questions it asks the watcher, one after each second of its silence.
// The peers attacked meanwhile each receive at most 4 KB:
// - addresses that never joined, for a minute: a spectator join in the
//   first victim's name, sent in the same instant as the watcher's own
//   (both again, until the watcher is in),
//   and the watcher's acknowledgement of every acknowledged datagram it
//   receives sent again from the victim (in case the victim's datagrams
//   were the same bytes); a player's join in the second victim's name with
//   no join request, a ping in its name every ten seconds and the same
//   forged acknowledgements. Neither ever joins. The server runs on a
//   fixed clock, so the minute passes in a few seconds where the machine
//   is free. On a busy machine the test stops after 40 s with at least
//   twenty seconds of the server's time behind it: the victims then must
//   have received nothing at all in the last ten, so that a whole minute
//   could bring them no more.
// - the address and port of a player and of a spectator that have just
//   left, having proven they receive while they were in: a join from each
//   0.2 s after the server took the leave, never acknowledged, watched for
//   longer than a proof used to outlive a leave (15 s). This server runs
//   on the real clock: a peer that joins and leaves must answer within
//   the server's time limits, which a fixed clock, running them hundreds
//   of times faster, shrinks to milliseconds a busy machine can miss.
// - running games: a game in its menu and a game hosting a match, each on
//   a game port of its own address, named as the senders of a spectator's
//   join and then a player's join to a server on the real clock. Neither
//   acknowledges what that server sends it, so neither proves it receives:
//   watched for 18 s, each receives at most 4 KB from the server, which
//   admits nobody in their names. A real client joins the same server
//   meanwhile and plays on, still in the match after a silent player
//   would have been dropped.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
// fewest a watch of a minute must see.
constexpr int kSettledQuestions = 10, kFewestQuestions = 20;
constexpr long kVictimBudget = 4096;
constexpr int64_t kWatchDeadlineMs = 40000;
// Seconds a proof of receipt outlived a leave (15), and a few more.
constexpr int kLongerThanAProofOutlivedALeave = 18;
// How long a real client may take to join.
constexpr int kRealJoinMs = 20000;
// Rounds of a spectator's join that waits for its proof on the fixed
// clock, and how long each waits for the join to be taken.
constexpr int kJoinRounds = 10, kJoinRoundMs = 2000;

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

// Sends `data` to `to` with the source address and port of `victim`: from
// a socket on `via` bound to the victim's port, the source address named
// with IP_PKTINFO (a sender may name any address of its own host, and
// every loopback address is one).
bool SendInNameOf(const netkit::Endpoint& victim, const std::string& via, const netkit::Endpoint& to,
                  const Bytes& data) {
  netkit::UdpPort socket;
  if (!socket.Open({via, victim.port})) {
    ADD_FAILURE() << socket.Error();
    return false;
  }
  sockaddr_in dest{};
  dest.sin_family = AF_INET;
  dest.sin_port = htons(to.port);
  in_pktinfo info{};
  if (inet_pton(AF_INET, to.ip.c_str(), &dest.sin_addr) != 1 ||
      inet_pton(AF_INET, victim.ip.c_str(), &info.ipi_spec_dst) != 1)
    return false;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof info)] = {};
  iovec part{const_cast<uint8_t*>(data.data()), data.size()};
  msghdr msg{};
  msg.msg_name = &dest;
  msg.msg_namelen = sizeof dest;
  msg.msg_iov = &part;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = IPPROTO_IP;
  c->cmsg_type = IP_PKTINFO;
  c->cmsg_len = CMSG_LEN(sizeof info);
  std::memcpy(CMSG_DATA(c), &info, sizeof info);
  const bool sent = sendmsg(socket.Fd(), &msg, 0) == static_cast<ssize_t>(data.size());
  EXPECT_TRUE(sent) << std::strerror(errno);
  return sent;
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

// Drains the peers (those that acknowledge answering at once) until `done`
// or timeout_ms passed; whether `done` came.
template <class Done>
bool DrainUntil(const std::vector<Peer*>& peers, const netkit::Endpoint& server, int timeout_ms, Done done) {
  for (const int64_t deadline = netkit::NowMs() + timeout_ms; netkit::NowMs() < deadline;) {
    if (done()) return true;
    for (Peer* p : peers) p->Drain(server, 1);
  }
  return done();
}

// The server's time as the watcher counted it, which is less than asked
// when the deadline came first: the questions asked and the victims' bytes
// after kSettledQuestions of them.
struct Watched {
  int questions = 0;
  long settled = 0;
};

// Drains the watcher and the victims until the watcher was asked
// `seconds` questions or kWatchDeadlineMs passed; `each` runs every round
// with the questions so far.
Watched WatchServerTime(Peer& watcher, const std::vector<Peer*>& victims, const netkit::Endpoint& server, int seconds,
                        const std::function<void(int)>& each = {}) {
  const int first = watcher.questions;
  const auto victims_bytes = [&] {
    long sum = 0;
    for (const Peer* v : victims) sum += v->bytes;
    return sum;
  };
  Watched m;
  // Everything waiting is answered at once, so the watcher stays a
  // spectator however fast the server's clock runs.
  for (const int64_t deadline = netkit::NowMs() + kWatchDeadlineMs;
       m.questions < seconds && netkit::NowMs() < deadline;) {
    watcher.Drain(server, 2);
    m.questions = watcher.questions - first;
    if (each) each(m.questions);
    for (Peer* v : victims) v->Drain(server);
    if (m.questions < kSettledQuestions) m.settled = victims_bytes();
  }
  for (Peer* v : victims) v->Drain(server);
  // A short watch shows only that nothing comes any more.
  EXPECT_GE(m.questions, std::min(seconds, kFewestQuestions));
  if (m.questions < seconds) {
    EXPECT_EQ(victims_bytes(), m.settled) << "the victims still receive";
  }
  return m;
}

// A server in a match on `net`.1 (on the fixed clock when `fixed_clock`),
// spectators allowed and the players' states sent every frame, and three
// peers on `net`.2, .3 and .4; false when one did not come up.
bool StartWithPeers(NetHost& server, const std::string& net, bool fixed_clock, Peer& first, Peer& second, Peer& third) {
  if (!server.Start(net + ".1", {{"VRL_FIXED_CLOCK", fixed_clock ? "1" : "0"}})) return false;
  server.Run("sv_allowspectators 1");
  server.Run("sync 1");
  return first.Open(net + ".2") && second.Open(net + ".3") && third.Open(net + ".4");
}

TEST(VrlNetForgedReceipt, AddressesThatNeverReceiveGetAtMostTheirAnswerInAMinute) {
  NetHost server;
  Peer attacker, spectator_victim, player_victim;
  ASSERT_TRUE(StartWithPeers(server, "127.0.61", true, attacker, spectator_victim, player_victim)) << server.Output();
  const netkit::Endpoint to = server.Address();
  const Bytes spectator_request = JoinRequest(true);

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

  // The same instant: the attacker's spectator join and the one in the
  // first victim's name; the player's join in the second victim's name.
  // A join waits for its proof a few seconds of the server's time, which
  // the fixed clock makes a fraction of a second that a busy machine can
  // let pass before the attacker answers: the two spectator joins then go
  // again together, as a client's join that was lost, until the attacker
  // is in (each round's bundles end with a message of kind 0, taken and
  // ignored, that makes them new datagrams, not resends of the last).
  player_victim.port.SendTo(to, netkit::Bundle(true, {Message(vrltest::NewPlayerHex("ghost"))}));
  const std::string attacker_in = "console: eye joined as spectator.";
  bool in = false;
  for (uint8_t round = 0; round < kJoinRounds && !in; ++round) {
    const Bytes again = {0x00, round};
    std::vector<Bytes> attacker_join = {Message(vrltest::SpectatorJoinHex("eye")), again};
    std::vector<Bytes> victim_join = {Message(vrltest::SpectatorJoinHex("victim")), again};
    if (round == 0) {
      attacker_join.insert(attacker_join.begin(), spectator_request);
      victim_join.insert(victim_join.begin(), spectator_request);
    }
    attacker.port.SendTo(to, netkit::Bundle(true, attacker_join));
    spectator_victim.port.SendTo(to, netkit::Bundle(true, victim_join));
    int64_t next_look = 0;
    in = DrainUntil({&attacker, &spectator_victim, &player_victim}, to, kJoinRoundMs, [&] {
      if (netkit::NowMs() < next_look) return false;
      next_look = netkit::NowMs() + 20;
      const std::vector<std::string> lines = server.Lines();
      return std::find(lines.begin(), lines.end(), attacker_in) != lines.end();
    });
  }
  ASSERT_TRUE(in) << server.Output();
  const int64_t start = netkit::NowMs();
  const Watched minute =
      WatchServerTime(attacker, {&spectator_victim, &player_victim}, to, kQuestionsPerMinute, [&](int questions) {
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
  EXPECT_LE(spectator_victim.bytes, kVictimBudget);
  EXPECT_LE(player_victim.bytes, kVictimBudget);
  for (const std::string& l : server.Lines()) {
    EXPECT_EQ(l.find("victim joined"), std::string::npos) << l;
    EXPECT_EQ(l.find("ghost join"), std::string::npos) << l;
  }
  for (const std::string& l : server.Run("svinfo")) EXPECT_EQ(l.find("ghost"), std::string::npos) << l;
  EXPECT_EQ(server.Quit(), 0);
}

TEST(VrlNetForgedReceipt, AJoinFromTheAddressOfAPeerThatJustLeftGetsAtMostItsAnswer) {
  NetHost server;
  Peer watcher, player, spectator;
  ASSERT_TRUE(StartWithPeers(server, "127.0.62", false, watcher, player, spectator)) << server.Output();
  const netkit::Endpoint to = server.Address();
  const std::vector<Peer*> all = {&watcher, &player, &spectator};
  const Bytes spectator_join = Message(vrltest::SpectatorJoinHex("gone"));
  const Bytes player_join = Message(vrltest::NewPlayerHex("leaver", "dovav+default", 5));

  // All three join as the game's programs do, acknowledging everything:
  // the player learns its id from its own description (MMP_PLAYERINFO,
  // the one carrying its join token), the spectator is in once the
  // match's stream reaches it.
  for (Peer* p : all) p->acks = true;
  vrltest::Described own;
  player.seen = [&](const Bytes& d) {
    for (const Bytes& m : MessagesOf(d)) vrltest::DescribesOwnPlayer(m, 5, own);
  };
  bool watching = false;
  spectator.seen = [&](const Bytes& d) { watching = watching || (!d.empty() && d[0] == netkit::kPlainBundle); };
  watcher.port.SendTo(to, netkit::Bundle(true, {Message(vrltest::SpectatorJoinHex("eye"))}));
  player.port.SendTo(to, netkit::Bundle(true, {JoinRequest(false), player_join}));
  spectator.port.SendTo(to, netkit::Bundle(true, {JoinRequest(true), spectator_join}));
  ASSERT_TRUE(DrainUntil(all, to, 30000, [&] { return own.id >= 0 && watching; })) << server.Output();

  // Both leave and from then on acknowledge nothing; the server's
  // acknowledgement of a leave shows it has taken it.
  const Bytes leaves[] = {netkit::Bundle(true, {Message(vrltest::LeavingHex(own.id))}),
                          netkit::Bundle(true, {Message(vrltest::SpectatorLeaveHex("gone"))})};
  Peer* leaving[] = {&player, &spectator};
  int taken = 0;
  for (int i = 0; i < 2; ++i) {
    leaving[i]->acks = false;
    leaving[i]->seen = [&taken, ack = netkit::Ack(netkit::KeyOf(leaves[i]))](const Bytes& d) { taken += d == ack; };
    leaving[i]->port.SendTo(to, leaves[i]);
  }
  ASSERT_TRUE(DrainUntil(all, to, 10000, [&] { return taken == 2; })) << server.Output();
  const int64_t left = netkit::NowMs();
  DrainUntil(all, to, 200, [] { return false; });
  const int64_t after = netkit::NowMs() - left;
  // 0.2 s later a join from each of their addresses and ports: the join
  // alone (73 and 36 bytes, not the datagram that joined, which the server
  // would take for a resend of it), never acknowledged.
  for (Peer* p : leaving) p->bytes = p->datagrams = 0;
  player.port.SendTo(to, netkit::Bundle(true, {player_join}));
  spectator.port.SendTo(to, netkit::Bundle(true, {spectator_join}));
  const Watched watched = WatchServerTime(watcher, {&player, &spectator}, to, kLongerThanAProofOutlivedALeave);
  std::printf(
      "joins %lld ms after the leaves, %d questions to the watcher; left player %ld bytes in %d datagrams, "
      "left spectator %ld in %d\n",
      static_cast<long long>(after), watched.questions, player.bytes, player.datagrams, spectator.bytes,
      spectator.datagrams);
  EXPECT_TRUE(server.WaitFor("console: leaver has left the game.", 1000)) << server.Output();
  EXPECT_TRUE(server.WaitFor("console: Spectator gone disconnected.", 1000)) << server.Output();
  EXPECT_LE(player.bytes, kVictimBudget);
  EXPECT_LE(spectator.bytes, kVictimBudget);
  // Neither came back.
  EXPECT_EQ(vrltest::Starting(server.Lines(), "console: leaver join the game").size(), 1u) << server.Output();
  EXPECT_EQ(vrltest::Starting(server.Lines(), "console: gone joined as spectator.").size(), 1u);
  EXPECT_EQ(server.Quit(), 0);
}

TEST(VrlNetForgedReceipt, RunningGamesVouchForNoJoinForgedInTheirName) {
  NetHost server, in_menu, hosting, client;
  ASSERT_TRUE(server.Start("127.0.63.1", {{"VRL_FIXED_CLOCK", "0"}})) << server.Output();
  server.Run("sv_allowspectators 1");
  server.Run("sync 1");
  ASSERT_TRUE(in_menu.Start("127.0.63.2", {}, false)) << in_menu.Output();
  ASSERT_TRUE(hosting.Start("127.0.63.3")) << hosting.Output();
  ASSERT_TRUE(client.Start("127.0.63.4", {}, false)) << client.Output();
  client.Line("name player");
  NetHost* victims[] = {&in_menu, &hosting};
  long before[2];
  for (int i = 0; i < 2; ++i) before[i] = victims[i]->Traffic().second;

  // In each victim's name a spectator's join (with its join request), and
  // a second later a player's join; the real client connects meanwhile.
  const Bytes spectator = netkit::Bundle(true, {{0x21, 0xFA, 0xBE, 1}, Message(vrltest::SpectatorJoinHex("eye"))});
  const Bytes player = netkit::Bundle(true, {Message(vrltest::NewPlayerHex("ghost"))});
  for (NetHost* v : victims) ASSERT_TRUE(SendInNameOf(v->Address(), "127.0.63.5", server.Address(), spectator));
  client.Line("connect " + server.Address().Text());
  usleep(1000 * 1000);
  for (NetHost* v : victims) ASSERT_TRUE(SendInNameOf(v->Address(), "127.0.63.5", server.Address(), player));
  ASSERT_TRUE(server.WaitFor("console: player join the game", kRealJoinMs)) << server.Output() << client.Output();
  const int64_t start = netkit::NowMs();
  usleep(kLongerThanAProofOutlivedALeave * 1000 * 1000);

  for (int i = 0; i < 2; ++i) {
    const long received = victims[i]->Traffic().second - before[i];
    std::printf("victim %d received %ld bytes in %lld ms\n", i, received,
                static_cast<long long>(netkit::NowMs() - start));
    EXPECT_LE(received, kVictimBudget) << "victim " << i;
  }
  for (const std::string& l : server.Lines()) {
    EXPECT_EQ(l.find("eye joined"), std::string::npos) << l;
    EXPECT_EQ(l.find("ghost join"), std::string::npos) << l;
  }
  // The real client is still in after 18 s (a player that stops proving it
  // receives is dropped after 15), and its chat reaches the server.
  const auto players = vrltest::PlayersListed(server);
  EXPECT_EQ(players.count("ghost"), 0u);
  EXPECT_EQ(players.count("player"), 1u) << server.Output();
  const size_t mark = server.Lines().size();
  client.Line("say still here");
  EXPECT_TRUE(server.WaitFor("console: player: still here", 5000, mark)) << server.Output();
  for (NetHost* host : {&client, &hosting, &in_menu, &server}) EXPECT_EQ(host->Quit(), 0);
}

}  // namespace
