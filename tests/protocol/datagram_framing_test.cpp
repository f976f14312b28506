// The datagrams that carry the messages and the packed player state: the
// exact bytes of each layout (so that a changed layout fails here before it
// reaches a peer), what their readers refuse, and how a bundle is built and
// walked.
#include <gtest/gtest.h>

#include <vector>

#include "game/protocol/player_state_bits.h"
#include "game/protocol/protocol.h"

namespace {

using WireBytes = std::vector<uint8_t>;

template <class D>
WireBytes EncodedDatagram(const D& d) {
  // The buffer holds the largest datagram, and only the bytes the encoder reports are returned, so
  // a comparison also checks the length.
  uint8_t buf[vrl::kMaxDatagramBytes];
  const size_t n = vrl::EncodeDatagram(d, buf);
  return WireBytes(buf, buf + n);
}

// The writer builds in the caller's buffer, so buf must be the one it was given. The result is a
// copy and can be taken between two Adds.
WireBytes BuiltBundle(const vrl::BundleWriter& w, const uint8_t* buf) { return WireBytes(buf, buf + w.Size()); }

TEST(DatagramFraming, LayoutsWriteTheirExactBytes) {
  // The kind byte comes first, then the checksum with its low byte first, then the size in a
  // single byte.
  EXPECT_EQ(EncodedDatagram(vrl::AckDatagram{.crc = 0x11223344, .size = 36}),
            (WireBytes{2, 0x44, 0x33, 0x22, 0x11, 36}));
  // Only the step is set here; the closing 2 is the struct's own default.
  EXPECT_EQ(EncodedDatagram(vrl::ProbeDatagram{.step = 0}), (WireBytes{4, 0, 2}));
  EXPECT_EQ(EncodedDatagram(vrl::ProbeDatagram{.step = 1}), (WireBytes{4, 1, 2}));
  EXPECT_EQ(EncodedDatagram(vrl::BundleHeader{.kind = vrl::kReliableBundle, .count = 3, .length = 36}),
            (WireBytes{1, 3, 36}));

  uint8_t buf[vrl::kMaxDatagramBytes];
  const uint8_t first[] = {0x0A, 0x0B}, second[] = {0x0C};
  vrl::BundleWriter plain(vrl::kPlainBundle, buf, sizeof buf);
  // The length byte counts the header too, so an empty bundle already states 3.
  EXPECT_EQ(BuiltBundle(plain, buf), (WireBytes{0, 0, 3})) << "an empty bundle is its header";
  ASSERT_TRUE(plain.Add(first, sizeof first));
  ASSERT_TRUE(plain.Add(second, sizeof second));
  // Each message costs one length byte more than its own size: 3 + (1 + 2) + (1 + 1) = 8.
  EXPECT_EQ(BuiltBundle(plain, buf), (WireBytes{0, 2, 8, 2, 0x0A, 0x0B, 1, 0x0C}));
  EXPECT_EQ(plain.Header(), (vrl::BundleHeader{.kind = vrl::kPlainBundle, .count = 2, .length = 8}));
  // This writer starts over in the same buffer and overwrites the plain bundle, so the plain
  // writer's checks must come before it.
  vrl::BundleWriter reliable(vrl::kReliableBundle, buf, sizeof buf);
  ASSERT_TRUE(reliable.Add(second, sizeof second));
  EXPECT_EQ(BuiltBundle(reliable, buf), (WireBytes{1, 1, 5, 1, 0x0C}));
}

TEST(DatagramFraming, AcknowledgementsAndProbesReadOnlyWhole) {
  struct Case {
    const char* what;
    WireBytes bytes;
    bool ack, probe;
  };
  // The kind and the exact size decide whether a datagram is read; the values of the other bytes
  // do not. An unknown step or an unusual last byte is therefore still a probe.
  const Case cases[] = {
      {"an acknowledgement", {2, 1, 2, 3, 4, 5}, true, false},
      {"an acknowledgement one byte short", {2, 1, 2, 3, 4}, false, false},
      {"an acknowledgement one byte long", {2, 1, 2, 3, 4, 5, 6}, false, false},
      {"a probe", {4, 0, 2}, false, true},
      {"a probe whose last byte is not 2", {4, 1, 9}, false, true},
      {"a probe of an unknown step", {4, 7, 2}, false, true},
      {"a probe one byte long", {4, 0, 2, 0}, false, false},
      {"a probe one byte short", {4, 0}, false, false},
      {"another kind of the acknowledgement's size", {3, 1, 2, 3, 4, 5}, false, false},
      {"another kind of the probe's size", {5, 0, 2}, false, false},
      {"nothing", {}, false, false},
  };
  for (const Case& c : cases) {
    vrl::AckDatagram ack;
    vrl::ProbeDatagram probe;
    // Both decoders get each row's bytes, which shows that neither takes the other's datagrams.
    // For the empty row data() may be null, with a length of 0.
    EXPECT_EQ(vrl::DecodeDatagram(c.bytes.data(), c.bytes.size(), ack), c.ack) << c.what;
    EXPECT_EQ(vrl::DecodeDatagram(c.bytes.data(), c.bytes.size(), probe), c.probe) << c.what;
  }
  vrl::AckDatagram ack;
  const WireBytes bytes{2, 0x44, 0x33, 0x22, 0x11, 36};
  ASSERT_TRUE(vrl::DecodeDatagram(bytes.data(), bytes.size(), ack));
  EXPECT_EQ(ack.crc, 0x11223344u);
  EXPECT_EQ(ack.size, 36);
  vrl::ProbeDatagram probe;
  const WireBytes step{4, 1, 9};
  ASSERT_TRUE(vrl::DecodeDatagram(step.data(), step.size(), probe));
  EXPECT_EQ(probe.step, 1);
  EXPECT_EQ(probe.mark, 9) << "kept as it came";
}

// Walking a bundle's entries stops at an entry that would reach past the
// data or is longer than a message can be; a zero-length entry is handed on.
TEST(DatagramFraming, BundleEntriesReadInsideTheirData) {
  struct Case {
    const char* what;
    WireBytes entries;            // the bytes after the header
    std::vector<size_t> lengths;  // of the entries read before the walk stops
    bool ends_cleanly;            // every entry read and nothing left
  };
  // A length byte of 249 with all 249 bytes present: nothing reaches past the data, so only the
  // limit on a message's length, 248, can refuse it. The next entry sits exactly on that limit.
  WireBytes long_entry{249};
  long_entry.resize(250, 0x01);
  WireBytes longest{248};
  longest.resize(249, 0x01);
  const Case cases[] = {
      {"two entries", {2, 9, 9, 1, 8}, {2, 1}, true},
      {"a zero-length entry between two", {1, 9, 0, 1, 8}, {1, 0, 1}, true},
      {"an entry reaching one byte past the data", {1, 9, 3, 8, 8}, {1}, false},
      {"a length byte and no message", {1, 9, 1}, {1}, false},
      {"the longest message", longest, {248}, true},
      {"one byte longer than a message", long_entry, {}, false},
  };
  for (const Case& c : cases) {
    vrl::ByteReader r(c.entries.data(), c.entries.size());
    std::vector<size_t> lengths;
    const uint8_t* message = nullptr;
    size_t length = 0;
    // Testing Remaining first ends a complete walk without another read, which would fail for want
    // of a length byte. With {1, 9, 3, 8, 8} the first entry is read, then a length of 3 meets two
    // bytes and the walk stops.
    while (r.Remaining() > 0 && vrl::ReadBundleEntry(r, message, length)) {
      lengths.push_back(length);
      if (length > 0) {
        // The entry is not copied: message points into the reader's data, and the position already
        // stands behind it, so stepping back by length finds its start. The pointer is valid only
        // as long as the data is.
        EXPECT_EQ(message, c.entries.data() + r.Pos() - length) << c.what;
      }
    }
    EXPECT_EQ(lengths, c.lengths) << c.what;
    EXPECT_EQ(r.Ok() && r.Remaining() == 0, c.ends_cleanly) << c.what;
  }
}

TEST(DatagramFraming, BundleHeaderRefusesAKindOrLengthNoBundleHas) {
  // In turn: the kind of an acknowledgement, the kind of a probe, a length of 2 that is less than
  // the header's own three bytes, and a header without its length byte.
  const WireBytes bad[] = {{2, 0, 3}, {4, 0, 3}, {0, 0, 2}, {1, 5}};
  for (const WireBytes& b : bad) {
    vrl::ByteReader r(b.data(), b.size());
    vrl::BundleHeader h;
    // Without int{} the byte would be printed as a character.
    EXPECT_FALSE(h.Read(r)) << int{b[0]} << " " << b.size();
  }
}

TEST(DatagramFraming, TheWriterNeverPassesItsBufferNorWhatTheLengthByteStates) {
  uint8_t buf[vrl::kMaxDatagramBytes];
  // One byte longer than the limit, so the refused length below still describes memory that
  // exists.
  const uint8_t message[vrl::kMaxMessageBytes + 1] = {7};
  vrl::BundleWriter w(vrl::kReliableBundle, buf, sizeof buf);
  EXPECT_FALSE(w.Add(message, 0)) << "an empty message";
  EXPECT_FALSE(w.Add(message, vrl::kMaxMessageBytes + 1)) << "a message longer than the wire allows";
  // The two refused messages must have taken no room: the longest message still fits, filling the
  // buffer with 3 + 1 + its own bytes, and the count ends at 1.
  ASSERT_TRUE(w.Add(message, vrl::kMaxMessageBytes));
  EXPECT_EQ(w.Size(), vrl::kMaxDatagramBytes);
  EXPECT_FALSE(w.Add(message, 1)) << "full";
  EXPECT_EQ(w.Header().count, 1);
  EXPECT_EQ(buf[2], vrl::kMaxDatagramBytes) << "the header still states the bundle's length";

  // In a larger buffer the length byte ends the bundle at 255 bytes.
  uint8_t big[1024];
  vrl::BundleWriter many(vrl::kPlainBundle, big, sizeof big);
  size_t added = 0;
  while (many.Add(message, 1)) ++added;
  // Each one-byte message takes two bytes, so 126 of them fill the 252 bytes after the header and
  // the bundle ends at exactly 255, far short of the 1024 the buffer offers.
  EXPECT_EQ(added, (255u - 3u) / 2u);
  EXPECT_EQ(many.Size(), 255u);
  EXPECT_EQ(big[2], 255);

  uint8_t tiny[2];
  vrl::BundleWriter none(vrl::kPlainBundle, tiny, sizeof tiny);
  // A writer without room for its three header bytes reports size 0, so nothing of it would be
  // sent, and it takes no messages either.
  EXPECT_EQ(none.Size(), 0u) << "no room for the header";
  EXPECT_FALSE(none.Add(message, 1));
}

TEST(DatagramFraming, FirstMessageKindOfABundle) {
  const WireBytes with_two{1, 2, 8, 2, 0x17, 0x01, 1, 0x06};
  const WireBytes empty{1, 0, 3};
  const WireBytes zero_first{0, 1, 4, 0};
  // The kind is the first byte of the first message, behind the three header bytes and its length
  // byte: index 4, here 0x17. The second message's 0x06 plays no part.
  EXPECT_EQ(vrl::FirstMessageKind(with_two.data(), with_two.size()), 0x17);
  // 0 stands for no first message. It cannot be mistaken for a real one, as the catalogue has 0x00
  // among its ignored values.
  EXPECT_EQ(vrl::FirstMessageKind(empty.data(), empty.size()), 0);
  EXPECT_EQ(vrl::FirstMessageKind(zero_first.data(), zero_first.size()), 0);
  EXPECT_EQ(vrl::FirstMessageKind(with_two.data(), 2), 0) << "a header cut short";
}

// The player state word and flags byte as both the update messages and the
// player-state record carry them.
TEST(PlayerStateBits, WordAndFlagsHaveTheirFixedBits) {
  struct Case {
    vrl::PlayerStateBits state;
    uint16_t word;
    uint8_t flags;
  };
  // Each of the three fields sets one bit of its own group in the word: facing 0 to 3 gives 0x01,
  // 0x02, 0x08, 0x10, death state 0 to 2 gives 0x20, 0x40, 0x80, and weapons 0, 1 and 7 give
  // 0x0100, 0x0200, 0x8000. Weapon 8 has no bit there and is flag 1, beside 2 for crouching and 8
  // for typing. Values outside these ranges, as in the last row, set nothing.
  const Case cases[] = {
      {{.dir = 0, .dead = 0, .weapon = 0}, 0x0001 | 0x0020 | 0x0100, 0},
      {{.dir = 1, .dead = 1, .weapon = 1}, 0x0002 | 0x0040 | 0x0200, 0},
      {{.dir = 2, .dead = 2, .weapon = 7, .crouch = true}, 0x0008 | 0x0080 | 0x8000, 2},
      {{.dir = 3, .dead = 0, .weapon = 8, .typing = true}, 0x0010 | 0x0020, 1 | 8},
      {{.dir = 4, .dead = 3, .weapon = 9, .crouch = true, .typing = true}, 0, 2 | 8},
  };
  for (const Case& c : cases) {
    // Names the failing case by its digits: facing 2, death state 2 and weapon 7 show as 227.
    SCOPED_TRACE(int{c.state.dir} * 100 + int{c.state.dead} * 10 + c.state.weapon);
    EXPECT_EQ(c.state.Word(), c.word);
    EXPECT_EQ(c.state.Flags(), c.flags);
    EXPECT_EQ(vrl::ReportsAlive(c.word), c.state.dead == 0);
    // A zero word names nothing, so unpacking it would leave the starting values below in place
    // and could not give the state back.
    if (c.word == 0) continue;
    // Starting from set fields shows what Unpack really writes: for the first case facing 3 must
    // become 0, and crouch and typing must be cleared.
    vrl::PlayerStateBits back{.dir = 3, .dead = 2, .weapon = 5, .crouch = true, .typing = true};
    back.Unpack(c.word, c.flags);
    EXPECT_EQ(back.dir, c.state.dir);
    EXPECT_EQ(back.dead, c.state.dead);
    EXPECT_EQ(back.weapon, c.state.weapon);
    EXPECT_EQ(back.crouch, c.state.crouch);
    EXPECT_EQ(back.typing, c.state.typing);
  }
  // A word that names no facing, death state or weapon keeps them.
  vrl::PlayerStateBits kept{.dir = 2, .dead = 1, .weapon = 4, .crouch = true, .typing = false};
  // The flags hold typing alone. Neither the word nor flag 1 names a weapon, so 4 stays, while
  // crouch and typing are both overwritten.
  kept.Unpack(0, 8);
  EXPECT_EQ(kept.dir, 2);
  EXPECT_EQ(kept.dead, 1);
  EXPECT_EQ(kept.weapon, 4);
  EXPECT_FALSE(kept.crouch) << "crouching is always taken";
  EXPECT_TRUE(kept.typing);
}

}  // namespace
