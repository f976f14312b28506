// Acknowledged delivery: acknowledgements, resends, marks of delivered
// datagrams, and their bounds.
#include <gtest/gtest.h>

#include "common/byte_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/common/allocation_counter.h"
#include "tests/net/net_fixture.h"

namespace vrltest {
namespace {

using Bytes = std::vector<uint8_t>;

class Reliable : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    HandleAllKinds();
    vrl::Net().pr = 0;  // senders need not be players here
    vrl::SetNetworkRole(vrl::NetRole::kServer);
  }
};

TEST_F(Reliable, EveryReliableBundleIsAcknowledgedWithItsCrcAndDeliveredOnce) {
  const Bytes bundle = Bundle(1, {{0x21, 0xFA, 0xBE, 0}, {0x04, 1, 0, 0}});
  for (int copy = 0; copy < 3; ++copy) {
    SCOPED_TRACE(copy);
    Sent().clear();
    Arrive(bundle, "10.0.0.2", 5000);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].bytes, AckFor(bundle));
    EXPECT_EQ(Sent()[0].address, "10.0.0.2");
    EXPECT_EQ(Sent()[0].port, 5000);
    EXPECT_EQ(handled().size(), 2u);
    vrl::Frame().FrameTime += 1000;
    // The join taken: the copies that follow come from a player.
    if (copy == 0) AddRemotePlayer("10.0.0.2", 5000);
  }
  // The same bytes from another peer are that peer's own datagram.
  Arrive(bundle, "10.0.0.3", 5000);
  Arrive(bundle, "10.0.0.2", 5001);
  EXPECT_EQ(handled().size(), 6u);
}

// A game ended and begun again at once with the same peer: a message equal
// to one of the game before still leaves as a datagram the peer has not
// had, so the peer takes it.
TEST_F(Reliable, AGameBegunAgainAtOnceRepeatsNoDatagramThePeerHolds) {
  const Bytes leave{0x04, 1, 0, 0};
  std::vector<Bytes> sent;
  for (int game = 0; game < 2; ++game) {
    Sent().clear();
    vrl::QueueMessage(leave.data(), leave.size(), "10.0.0.2", 1, 29991);
    vrl::EndNetwork();  // sends what is queued, then ends the game
    ASSERT_EQ(Sent().size(), 1u);
    sent.push_back(Sent()[0].bytes);
  }
  EXPECT_NE(sent[0], sent[1]);
  // The peer's side: both are delivered.
  vrl::ClearReliableLists();
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  AddRemotePlayer("10.0.0.2", 29991);
  for (const Bytes& d : sent) Arrive(d, "10.0.0.2", 29991);
  int leaves = 0;
  for (const Handled& h : handled()) leaves += h.bytes == leave ? 1 : 0;
  EXPECT_EQ(leaves, 2);
}

// The sender's last resend comes at most 8 resends of 600 ms after the
// first copy; a copy arriving that late is still not delivered again.
TEST_F(Reliable, MarksLastForTheWholeResendSpan) {
  const Bytes bundle = Bundle(1, {{0x04, 1, 0, 0}});
  AddRemotePlayer("10.0.0.2", 5000);
  Arrive(bundle, "10.0.0.2", 5000);
  for (uint32_t t = 0; t <= 8 * 600; t += 600) {
    vrl::Frame().FrameTime += 600;
    vrl::FlushQueue();  // forgets what is due
    Arrive(bundle, "10.0.0.2", 5000);
  }
  EXPECT_EQ(handled().size(), 1u);
  vrl::Frame().FrameTime += vrl::kMarkLifetime;
  vrl::FlushQueue();
  Arrive(bundle, "10.0.0.2", 5000);
  EXPECT_EQ(handled().size(), 2u);
}

TEST_F(Reliable, AnUnacknowledgedDatagramLeavesOnePlusSnapsTimesThenIsGivenUp) {
  for (uint8_t snaps : {uint8_t{0}, uint8_t{1}, uint8_t{3}, uint8_t{8}}) {
    SCOPED_TRACE(static_cast<int>(snaps));
    vrl::ClearReliableLists();
    Sent().clear();
    vrl::Vars().snaps = snaps;
    const Bytes m{0x2A, snaps};
    vrl::QueueMessage(m.data(), m.size(), "10.0.0.2", 1, 29991);
    Flush();
    EXPECT_EQ(vrl::Reliable().ReliableList.size(), snaps == 0 ? 0u : 1u);
    for (int frame = 0; frame < 500; ++frame) {
      vrl::Frame().FrameTime += 20;
      Flush();
    }
    EXPECT_EQ(Sent().size(), 1u + snaps);
    for (const Datagram& d : Sent()) EXPECT_EQ(d.bytes, Sent()[0].bytes);
    EXPECT_TRUE(vrl::Reliable().ReliableList.empty());
  }
}

TEST_F(Reliable, ResendsFollowThePeersDelay) {
  // No player at the peer: 400 ms.
  const Bytes m{0x2A};
  vrl::QueueMessage(m.data(), m.size(), "10.0.0.2", 1, 29991);
  const uint32_t t0 = vrl::Frame().FrameTime;
  Flush();
  std::vector<uint32_t> times;
  for (uint32_t t = t0; t < t0 + 3000; t += 20) {
    vrl::Frame().FrameTime = t;
    const size_t before = Sent().size();
    Flush();
    if (Sent().size() > before) times.push_back(t - t0);
  }
  EXPECT_EQ(times, (std::vector<uint32_t>{420, 840, 1260}));
}

TEST_F(Reliable, ResendDelayComesFromThePlayersPing) {
  const struct {
    vrl::NetRole role;
    uint16_t ping;
    uint16_t port_asked;
    uint16_t delay;
  } cases[] = {
      {vrl::NetRole::kServer, 40, 5000, 150},    // twice the ping, at least 150
      {vrl::NetRole::kServer, 200, 5000, 400},   // twice the ping
      {vrl::NetRole::kServer, 900, 5000, 1500},  // at most 1500
      {vrl::NetRole::kServer, 200, 5001, 400},   // another port: no player, 400
      {vrl::NetRole::kLocal, 40, 5000, 400},     // a local game looks at nobody
  };
  for (const auto& c : cases) {
    vrl::ResetPlayers();
    vrl::SetNetworkRole(c.role);
    AddRemotePlayer("10.0.0.2", 5000, c.ping);
    EXPECT_EQ(vrl::ResendDelay("10.0.0.2", c.port_asked), c.delay) << c.ping << " " << c.port_asked;
  }
  // A client takes its own player's ping, whatever the peer.
  vrl::ResetPlayers();
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  vrl::Tplayer local;
  local.objname = "player";
  local.ping = 400;
  vrl::RegisterPlayer(local);
  EXPECT_EQ(vrl::ResendDelay("1.2.3.4", 9), 800);
  // Above 600 ms nothing is kept for resending.
  vrl::QueueMessage(std::vector<uint8_t>{0x2A}.data(), 1, "10.0.0.2", 1, 29991);
  Flush();
  EXPECT_TRUE(vrl::Reliable().ReliableList.empty());
}

TEST_F(Reliable, AnAcknowledgementEndsOnlyTheEntrySentToThePeerItCameFrom) {
  // One broadcast to two peers: the same bytes to each.
  AddRemotePlayer("10.0.0.2", 5000);
  AddRemotePlayer("10.0.0.3", 5000);
  const Bytes m{0x2A};
  vrl::BNETSendData2All(m.data(), m.size(), true);
  Flush();
  ASSERT_EQ(Sent().size(), 2u);
  const Bytes datagram = Sent()[0].bytes;
  ASSERT_EQ(Sent()[1].bytes, datagram);
  const Bytes ack = AckFor(datagram);
  // From the right address but another port, and from a third address:
  // nothing ends.
  Arrive(ack, "10.0.0.2", 5001);
  Arrive(ack, "10.0.0.9", 5000);
  EXPECT_EQ(vrl::Reliable().ReliableList.size(), 2u);
  // The first peer acknowledges: only the second still gets resends.
  Arrive(ack, "10.0.0.2", 5000);
  ASSERT_EQ(vrl::Reliable().ReliableList.size(), 2u);  // removed at the next flush
  Sent().clear();
  for (int frame = 0; frame < 200; ++frame) {
    vrl::Frame().FrameTime += 20;
    Flush();
  }
  ASSERT_EQ(Sent().size(), 3u);
  for (const Datagram& d : Sent()) EXPECT_EQ(d.address, "10.0.0.3");
  // An acknowledgement never ends a mark of a received datagram.
  const Bytes incoming = Bundle(1, {{0x04, 1, 0, 0}});
  Arrive(incoming, "10.0.0.2", 5000);
  Arrive(AckFor(incoming), "10.0.0.2", 5000);
  Arrive(incoming, "10.0.0.2", 5000);
  EXPECT_EQ(handled().size(), 1u);
}

// Unique reliable bundles from one address as fast as they come: the marks
// stay within that address's share, other peers are still served, a
// refused bundle is neither acknowledged nor delivered, and once the share
// is full the flood costs no memory at all.
TEST_F(Reliable, AFloodOfUniqueBundlesKeepsTheListsBounded) {
  // The flooder's players on seven ports of one address, and another peer.
  for (uint16_t port = 1000; port < 1007; ++port) AddRemotePlayer("10.0.0.66", port);
  AddRemotePlayer("10.0.0.7", 5000);
  auto flood = [](size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i) {
      const Bytes b = Bundle(1, {{0x04, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0}});
      Script().incoming.push_back(Datagram{b, "10.0.0.66", static_cast<uint16_t>(1000 + i % 7)});
    }
    while (!Script().incoming.empty()) vrl::PollNetwork(vrl::Frame().FrameTime);
  };
  flood(0, vrl::kMaxMarksPerAddress + 500);
  EXPECT_EQ(vrl::Reliable().Delivered.Size(), vrl::kMaxMarksPerAddress);
  EXPECT_EQ(handled().size(), vrl::kMaxMarksPerAddress);
  EXPECT_EQ(Sent().size(), vrl::kMaxMarksPerAddress);
  {
    std::vector<Datagram> more;
    for (size_t i = 0; i < 2000; ++i)
      more.push_back(Datagram{Bundle(1, {{0x04, static_cast<uint8_t>(i), 0x7F, 0}}), "10.0.0.66", 1000});
    Script().incoming.assign(more.begin(), more.end());
    AllocationCounter counter;
    while (!Script().incoming.empty()) vrl::PollNetwork(vrl::Frame().FrameTime);
    EXPECT_EQ(counter.Count(), 0u);
  }
  EXPECT_EQ(handled().size(), vrl::kMaxMarksPerAddress);
  Arrive(Bundle(1, {{0x04, 1, 0, 0}}), "10.0.0.7", 5000);
  EXPECT_EQ(handled().size(), vrl::kMaxMarksPerAddress + 1);
  // Once the span is over the flooder's share is free again.
  vrl::Frame().FrameTime += vrl::kMarkLifetime + 1;
  Flush();
  EXPECT_EQ(vrl::Reliable().Delivered.Size(), 0u);
  flood(5000, 10);
  EXPECT_EQ(handled().size(), vrl::kMaxMarksPerAddress + 11);
}

// Bundles that ask to join, from a hundred strangers, more than the peers'
// marks could hold: each is delivered, their marks stay within a room of
// their own, and every bundle of the server's player and spectator is
// still acknowledged each time it comes and delivered once. A newcomer
// whose join finds the strangers' room full is acknowledged and heard all
// the same; one stranger alone gets no more than its share of the room.
TEST_F(Reliable, AFloodOfStrangersJoinsNeverTakesThePlacesOfThePeersMarks) {
  AddRemotePlayer("10.0.0.7", 5000);
  vrl::Net().Spectators.push_back(vrl::TSpectator{.name = "eye", .address = "10.0.0.8", .port = 5000});
  const auto flood = [](size_t strangers, size_t each, const std::string& net) {
    for (size_t n = 0; n < each; ++n)
      for (size_t s = 0; s < strangers; ++s)
        Script().incoming.push_back(
            Datagram{Bundle(1, {{0x21, 0xFA, 0xBE, 1}, {0x00, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)}}),
                     net + std::to_string(s + 1), 29991});
    while (!Script().incoming.empty()) vrl::PollNetwork(vrl::Frame().FrameTime);
  };
  const auto joins = [] {
    size_t n = 0;
    for (const Handled& h : handled()) n += h.bytes[0] == 0x21;
    return n;
  };
  flood(1, vrl::kMaxStrangerMarksPerAddress + 10, "10.3.0.");
  EXPECT_EQ(joins(), vrl::kMaxStrangerMarksPerAddress);
  EXPECT_EQ(Sent().size(), vrl::kMaxStrangerMarksPerAddress);
  handled().clear();
  Sent().clear();
  constexpr size_t kStrangers = 100;
  const size_t each = vrl::kMaxMarks / kStrangers + 10;
  flood(kStrangers, each, "10.1.0.");
  EXPECT_EQ(joins(), kStrangers * each);
  EXPECT_EQ(Sent().size(), kStrangers * each);
  EXPECT_LE(vrl::AcknowledgementListSize(), vrl::kMaxStrangerMarks);
  for (const char* peer : {"10.0.0.7", "10.0.0.8"}) {
    SCOPED_TRACE(peer);
    for (uint8_t line = 1; line <= 3; ++line) {
      const Bytes said = Bundle(1, {{0x04, line, 0, 0}});
      handled().clear();
      Sent().clear();
      Arrive(said, peer, 5000);
      Arrive(said, peer, 5000);
      ASSERT_EQ(Sent().size(), 2u);
      EXPECT_EQ(Sent()[1].bytes, AckFor(said));
      EXPECT_EQ(handled().size(), 1u);
    }
  }
  handled().clear();
  Sent().clear();
  const Bytes join = Bundle(1, {{0x21, 0xFA, 0xBE, 0}});
  Arrive(join, "10.2.0.1", 29991);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].bytes, AckFor(join));
  EXPECT_EQ(joins(), 1u);
}

TEST_F(Reliable, TheAwaitingListIsBounded) {
  AddRemotePlayer("10.0.0.2", 5000);
  for (size_t i = 0; i < vrl::kMaxAwaiting + 10; ++i) {
    const Bytes m{0x04, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0};
    vrl::QueueMessage(m.data(), m.size(), "10.0.0.2", 1, 5000);
    Flush();
  }
  EXPECT_EQ(vrl::Reliable().ReliableList.size(), vrl::kMaxAwaiting);
  EXPECT_EQ(vrl::AcknowledgementListSize(), vrl::kMaxAwaiting);
}

TEST_F(Reliable, RebroadcastsGoToAllOnceAfter1200Ms) {
  AddRemotePlayer("10.0.0.2", 5000);
  vrl::Vars().snaps = 0;
  const Bytes m{0x06, 3, 4, 5, 1, 0};
  vrl::ScheduleRebroadcast(m.data(), m.size());
  vrl::Frame().FrameTime += 1200;
  Flush();
  EXPECT_TRUE(Sent().empty());
  vrl::Frame().FrameTime += 20;
  Flush();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].bytes, Bundle(1, {m}));
  vrl::Frame().FrameTime += 5000;
  Flush();
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(Reliable, EndNetworkSendsTheQueueThenEmptiesEveryList) {
  AddRemotePlayer("10.0.0.2", 5000);
  const Bytes m{0x2A};
  vrl::BNETSendData2All(m.data(), m.size(), true);
  Flush();
  vrl::ScheduleRebroadcast(m.data(), m.size());
  vrl::BNETSendData2All(m.data(), m.size(), false);
  Arrive(Bundle(1, {{0x04, 1, 0, 0}}), "10.0.0.2", 5000);
  Sent().clear();
  vrl::EndNetwork();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].bytes[0], 0);
  EXPECT_TRUE(vrl::OutgoingQueue().empty());
  EXPECT_EQ(vrl::AcknowledgementListSize(), 0u);
  EXPECT_TRUE(vrl::Reliable().RebroadcastList.empty());
}

}  // namespace
}  // namespace vrltest
