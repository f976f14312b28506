// The send queue: how queued messages are packed into datagrams, and what
// the queue refuses.
#include <gtest/gtest.h>

#include "game/world/state/game_vars.h"
#include "tests/net/net_fixture.h"

namespace vrltest {
namespace {

using Bytes = std::vector<uint8_t>;

// A message of `length` bytes whose bytes count up from `first`.
Bytes Message(size_t length, uint8_t first) {
  // Counting bytes make a message cut short, shifted or swapped with its neighbour show up in the
  // comparison. The values wrap at 256.
  Bytes m(length);
  for (size_t i = 0; i < length; ++i) m[i] = static_cast<uint8_t>(first + i);
  return m;
}

// The reliable flag is also the kind byte expected at the front of the bundle: 0 for plain, 1 for
// reliable.
struct Queued {
  size_t length;
  std::string address;
  uint8_t reliable;
};

// One expected datagram. It names its messages by their index in the queue, so the expected bytes
// are rebuilt from the very messages that were queued.
struct Leaving {
  std::string address;
  uint8_t kind;
  std::vector<size_t> messages;  // indexes of the queued messages, in order
};

// The order of `leaving` matters: datagrams are compared in the order they were sent.
struct BundleCase {
  const char* name;
  std::vector<Queued> queued;
  std::vector<Leaving> leaving;
};

class Bundling : public NetTest {};

TEST_F(Bundling, QueuedMessagesLeaveInAsFewDatagramsAsTheBudgetAllows) {
  // A bundle has 3 bytes of header and one length byte per message, so 22 messages of 10 bytes
  // take 3 + 22 * 11 = 245 bytes, and a 23rd would make 256. The cases below pin the limit at 252:
  // one message of 248 bytes makes 3 + 249 = 252 and fits, two of 124 make 3 + 2 * 125 = 253 and
  // are split.
  const std::vector<Queued> twenty_two(22, Queued{10, "10.0.0.2", 0});
  std::vector<Queued> twenty_three = twenty_two;
  twenty_three.push_back(Queued{10, "10.0.0.2", 0});
  std::vector<size_t> first_22(22);
  for (size_t i = 0; i < 22; ++i) first_22[i] = i;
  const BundleCase cases[] = {
      {"three plain messages to one peer",
       {{10, "10.0.0.2", 0}, {10, "10.0.0.2", 0}, {10, "10.0.0.2", 0}},
       {{"10.0.0.2", 0, {0, 1, 2}}}},
      {"plain and reliable travel apart",
       {{10, "10.0.0.2", 0}, {10, "10.0.0.2", 1}},
       {{"10.0.0.2", 0, {0}}, {"10.0.0.2", 1, {1}}}},
      {"A, B, A: the first peer's bundle takes both of its messages",
       {{10, "10.0.0.2", 0}, {10, "10.0.0.3", 0}, {10, "10.0.0.2", 0}},
       {{"10.0.0.2", 0, {0, 2}}, {"10.0.0.3", 0, {1}}}},
      {"22 messages of 10 bytes fit one bundle", twenty_two, {{"10.0.0.2", 0, first_22}}},
      {"the 23rd waits for a second bundle", twenty_three, {{"10.0.0.2", 0, first_22}, {"10.0.0.2", 0, {22}}}},
      {"one message of 248 bytes", {{248, "10.0.0.2", 0}}, {{"10.0.0.2", 0, {0}}}},
      {"two of 124 bytes need two bundles",
       {{124, "10.0.0.2", 0}, {124, "10.0.0.2", 0}},
       {{"10.0.0.2", 0, {0}}, {"10.0.0.2", 0, {1}}}},
  };
  for (const BundleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sent().clear();
    std::vector<Bytes> messages;
    for (size_t i = 0; i < c.queued.size(); ++i) {
      // Starts 16 apart leave neighbouring messages of 10 bytes with no value in common: 0 to 9,
      // then 16 to 25.
      messages.push_back(Message(c.queued[i].length, static_cast<uint8_t>(i * 16)));
      vrl::QueueMessage(messages.back().data(), messages.back().size(), c.queued[i].address, c.queued[i].reliable,
                        29991);
    }
    EXPECT_TRUE(Flush().empty());
    ASSERT_EQ(Sent().size(), c.leaving.size());
    for (size_t d = 0; d < c.leaving.size(); ++d) {
      std::vector<Bytes> inside;
      // For the A, B, A case this collects messages 0 and 2 for the first peer: a later message
      // may overtake one for another peer, but the order within a peer's bundle is kept.
      for (size_t i : c.leaving[d].messages) inside.push_back(messages[i]);
      EXPECT_EQ(Sent()[d].bytes, Bundle(c.leaving[d].kind, inside)) << "datagram " << d;
      EXPECT_EQ(Sent()[d].address, c.leaving[d].address);
      EXPECT_EQ(Sent()[d].port, 29991);
    }
    EXPECT_TRUE(vrl::OutgoingQueue().empty());
    // A reliable bundle stays on record after it is sent. Clearing the records keeps one case's
    // bundle from being resent, or compared with, in the next.
    vrl::ClearReliableLists();
  }
}

// The sizes as plain numbers, worked out without the Bundle helper: 3 + 3 * 11 = 36 and 3 + 1 +
// 248 = 252. Byte 1 holds the count of messages and byte 2 the total length, header included.
TEST_F(Bundling, SizesOfTheEdgeCases) {
  const Bytes ten = Message(10, 1);
  for (int i = 0; i < 3; ++i) vrl::QueueMessage(ten.data(), ten.size(), "10.0.0.2", 0, 29991);
  Flush();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].bytes.size(), 36u);
  EXPECT_EQ(Sent()[0].bytes[1], 3);
  EXPECT_EQ(Sent()[0].bytes[2], 36);
  Sent().clear();
  const Bytes big = Message(248, 0);
  vrl::QueueMessage(big.data(), big.size(), "10.0.0.2", 0, 29991);
  Flush();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].bytes.size(), 252u);
  EXPECT_EQ(Sent()[0].bytes[2], 252);
}

// The two lengths just outside the accepted range of 1 to 248. A refused message prints one
// warning and leaves the queue empty.
TEST_F(Bundling, TheQueueRefusesEmptyAndOverlongMessages) {
  const struct {
    size_t length;
    const char* warning;
  } cases[] = {{0, "^1warning: zero sized data added to buffer."}, {249, "WARNING: network queued size too big"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // At least one byte is allocated because data() of an empty vector may be null. The call then
    // differs from a good one in its length alone.
    const Bytes m(std::max<size_t>(c.length, 1), 7);
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::QueueMessage(m.data(), c.length, "10.0.0.2", 1, 29991);
    EXPECT_EQ(PrintedSince(before), Lines{c.warning});
    EXPECT_TRUE(vrl::OutgoingQueue().empty());
  }
}

TEST_F(Bundling, AddressesAreCutTo15Characters) {
  const Bytes m = Message(3, 1);
  vrl::QueueMessage(m.data(), m.size(), "192.168.100.100junk", 0, 5);
  ASSERT_EQ(vrl::OutgoingQueue().size(), 1u);
  EXPECT_EQ(vrl::OutgoingQueue()[0].address, "192.168.100.100");
}

// A reliable bundle byte-identical to one sent to the same peer within the
// span of its resends would be dropped there as a resend: it gets one more
// entry holding the kind 0, which receivers ignore.
TEST_F(Bundling, AReliableBundleLikeARecentOneIsMadeToDiffer) {
  vrl::Vars().snaps = 0;  // no resends in between
  const Bytes pong{0x1B};
  // The third bundle has to differ from both earlier ones. One extra entry would repeat the
  // second, so it gets two.
  for (int i = 0; i < 3; ++i) {
    vrl::QueueMessage(pong.data(), pong.size(), "10.0.0.2", 1, 29991);
    Flush();
    vrl::Frame().FrameTime += 1000;
  }
  ASSERT_EQ(Sent().size(), 3u);
  EXPECT_EQ(Sent()[0].bytes, Bundle(1, {pong}));
  EXPECT_EQ(Sent()[1].bytes, Bundle(1, {pong, {0x00}}));
  EXPECT_EQ(Sent()[2].bytes, Bundle(1, {pong, {0x00}, {0x00}}));
  // To another peer, or as plain, the bytes stay as they are.
  Sent().clear();
  // Both the peer and the kind count in the comparison: the first of these changes only the peer,
  // the second only the kind.
  vrl::QueueMessage(pong.data(), pong.size(), "10.0.0.3", 1, 29991);
  vrl::QueueMessage(pong.data(), pong.size(), "10.0.0.2", 0, 29991);
  Flush();
  ASSERT_EQ(Sent().size(), 2u);
  EXPECT_EQ(Sent()[0].bytes, Bundle(1, {pong}));
  EXPECT_EQ(Sent()[1].bytes, Bundle(0, {pong}));
  // Once the span is over, the first form is used again.
  Sent().clear();
  // Time is moved one past the lifetime, counted from after the last of the three sends, so the
  // marks of all three have run out.
  vrl::Frame().FrameTime += vrl::kMarkLifetime + 1;
  vrl::QueueMessage(pong.data(), pong.size(), "10.0.0.2", 1, 29991);
  Flush();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].bytes, Bundle(1, {pong}));
}

// There is no Flush here: the probe has to be out when the call returns, not waiting in the queue.
TEST_F(Bundling, AProbeIsSentAtOnce) {
  vrl::SendProbe("10.0.0.9", 4000, 0);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].bytes, (Bytes{4, 0, 2}));
  EXPECT_EQ(Sent()[0].port, 4000);
}

}  // namespace
}  // namespace vrltest
