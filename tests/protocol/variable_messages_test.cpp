// The kinds of variable length: chat lines, the remote console and the
// state-update bundle, each with its limits.
#include "game/protocol/variable_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/protocol/protocol.h"

namespace {

// Takes ints so that kind values, characters and numbers can share one list without a cast at
// each; only the low 8 bits of each are kept.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> v;
  for (int b : list) v.push_back(static_cast<uint8_t>(b));
  return v;
}

// Encodes into a buffer of the largest message size and returns just the n bytes that were
// written.
template <class M>
std::vector<uint8_t> VarEncoded(const M& m) {
  uint8_t buf[vrl::kMaxMessageBytes];
  const size_t n = vrl::EncodeMessage(m, buf);
  return std::vector<uint8_t>(buf, buf + n);
}

// Chat lines: the text ends the message, taking exactly 1 + n bytes.
TEST(ChatLines, RoundTripAtTheirLengthLimits) {
  struct Case {
    size_t length;
    bool fits;
  };
  // A chat message has 4 bytes before its text: the kind, two for the player and the length. The
  // longest text is therefore 248 - 4 = 244.
  for (const Case c : {Case{0, true}, Case{1, true}, Case{244, true}}) {
    vrl::SayMsg say;
    say.player = 0x1234;
    say.text.Assign(std::string(c.length, 'q'));
    const std::vector<uint8_t> bytes = VarEncoded(say);
    ASSERT_EQ(bytes.size(), 4 + c.length);
    EXPECT_EQ(bytes[0], vrl::MMP_SAY);
    // The player number is written low byte first, so 0x1234 starts with 0x34.
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[3], c.length);
    vrl::SayMsg back;
    ASSERT_TRUE(vrl::DecodeMessage(bytes.data(), bytes.size(), back));
    EXPECT_TRUE(back == say);
  }
}

TEST(ChatLines, RefuseTextsLongerThanTheMessageOrTheData) {
  // n = 245 cannot be a message of at most 248 bytes.
  std::vector<uint8_t> too_long = Bytes({vrl::MMP_SAY, 1, 0, 245});
  // All 249 bytes are present, so the refusal comes from the message limit and not from short
  // data.
  too_long.resize(4 + 245, 'x');
  vrl::SayMsg say;
  EXPECT_FALSE(vrl::DecodeMessage(too_long.data(), too_long.size(), say));
  // The length byte promises more than is there.
  const std::vector<uint8_t> cut = Bytes({vrl::MMP_SAYTEAM, 1, 0, 5, 'a', 'b'});
  vrl::SayTeamMsg team;
  EXPECT_FALSE(vrl::DecodeMessage(cut.data(), cut.size(), team));
  // No length byte at all.
  const std::vector<uint8_t> bare = Bytes({vrl::MMP_SAY, 1, 0});
  EXPECT_FALSE(vrl::DecodeMessage(bare.data(), bare.size(), say));
  // The kind byte must be the struct's.
  const std::vector<uint8_t> other = Bytes({vrl::MMP_SAYTEAM, 1, 0, 0});
  EXPECT_FALSE(vrl::DecodeMessage(other.data(), other.size(), say));
  // The same bytes pass for the other struct, which shows that the kind alone caused the refusal
  // above.
  EXPECT_TRUE(vrl::DecodeMessage(other.data(), other.size(), team));
}

// The record's text is limited by its length byte and not by the message size. The buffer is 4
// header bytes, 2 for the player, 1 for the length and 255 characters, 262 in all, which puts the
// length at index 6.
TEST(ChatLines, TheRecordCarriesUpTo255Characters) {
  vrl::SayRecord rec;
  rec.player = 7;
  rec.text.Assign(std::string(255, 'z'));
  uint8_t buf[4 + 3 + 255];
  ASSERT_EQ(vrl::EncodeRecord(rec, 3, 9, buf), sizeof buf);
  EXPECT_EQ(buf[3], vrl::DDEMO_SAY);
  EXPECT_EQ(buf[6], 255);
  vrl::SayRecord back;
  ASSERT_TRUE(vrl::DecodeRecord(buf + 4, sizeof buf - 4, back));
  EXPECT_TRUE(back == rec);
  EXPECT_FALSE(vrl::DecodeRecord(buf + 4, sizeof buf - 5, back));  // one text byte short
}

// Only the first return divides the text, so later ones stay in the line. With no return the
// password is empty and the whole text is the line.
TEST(RemoteConsole, SplitsPasswordAndLineAtTheFirstCarriageReturn) {
  struct Case {
    std::string text, password, line;
  };
  for (const Case& c : {Case{"secret\rmap dm1", "secret", "map dm1"}, Case{"a\rb\rc", "a", "b\rc"},
                        Case{"no return", "", "no return"}, Case{"\r", "", ""}}) {
    vrl::RconMsg m;
    m.text.Assign(c.text);
    EXPECT_EQ(m.Password(), c.password) << c.text;
    EXPECT_EQ(m.Line(), c.line) << c.text;
  }
}

TEST(RemoteConsole, RequestRoundTripsAndRefusesWhatDoesNotFit) {
  vrl::RconMsg m;
  ASSERT_TRUE(m.Set("pw", "status"));
  const std::vector<uint8_t> bytes = VarEncoded(m);
  // The length 9 counts the password, the return and the line: 2 + 1 + 6.
  EXPECT_EQ(bytes, Bytes({vrl::MMP_RCON, 0, 9, 'p', 'w', '\r', 's', 't', 'a', 't', 'u', 's'}));
  vrl::RconMsg back;
  ASSERT_TRUE(vrl::DecodeMessage(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.Line(), "status");
  // 245 characters fill a 248-byte message; one more does not fit.
  EXPECT_TRUE(m.Set(std::string(100, 'p'), std::string(144, 'l')));
  // 100 + 1 + 144 = 245 characters after 3 leading bytes make exactly 248.
  EXPECT_EQ(VarEncoded(m).size(), vrl::kMaxMessageBytes);
  EXPECT_FALSE(m.Set(std::string(100, 'p'), std::string(145, 'l')));
  std::vector<uint8_t> too_long = Bytes({vrl::MMP_RCONREPLY, 0, 246});
  // The promised 246 characters are all there, so only the limit can refuse them.
  too_long.resize(3 + 246, 'x');
  vrl::RconReplyMsg reply;
  EXPECT_FALSE(vrl::DecodeMessage(too_long.data(), too_long.size(), reply));
}

// Every value here has to lie in its field's range, since a refused entry would end the bundle's
// walk early.
vrl::FullUpdateMsg Full(uint16_t id) {
  vrl::FullUpdateMsg f;
  f.player = id;
  f.x = 10.5f;
  f.y = -3;
  f.dx = 32767;
  f.state = 0x120;
  return f;
}
vrl::ShortUpdateMsg Brief(uint16_t id) {
  vrl::ShortUpdateMsg s;
  s.player = id;
  s.x = 99;
  s.angle = 200;
  return s;
}

TEST(UpdateBundle, CarriesWholeUpdatesAfterItsCount) {
  vrl::UpdateBundleMsg b;
  ASSERT_TRUE(b.Add(Full(1)));
  ASSERT_TRUE(b.Add(Brief(2)));
  const std::vector<uint8_t> bytes = VarEncoded(b);
  // The kind and count take 2 bytes, a full update 19 and a short one 13, each with its own kind
  // byte. The second entry thus starts at 2 + 19 = 21.
  ASSERT_EQ(bytes.size(), 2u + 19 + 13);
  EXPECT_EQ(bytes[1], 2);  // the count
  EXPECT_EQ(bytes[2], vrl::MMP_FULLUPDATE);
  EXPECT_EQ(bytes[21], vrl::MMP_SHORTUPDATE);
  vrl::UpdateBundleMsg back;
  ASSERT_TRUE(vrl::DecodeMessage(bytes.data(), bytes.size(), back));
  EXPECT_TRUE(back == b);
  ASSERT_EQ(back.used, 2);
  EXPECT_TRUE(back.entries[0].full);
  EXPECT_EQ(back.entries[1].short_update.player, 2);
}

// Each case damages a copy of a good two-entry bundle. Decoding still succeeds and keeps the
// entries before the first one that cannot be taken.
TEST(UpdateBundle, TheWalkStopsWhereTheEntriesEnd) {
  vrl::UpdateBundleMsg b;
  b.Add(Full(1));
  b.Add(Brief(2));
  const std::vector<uint8_t> good = VarEncoded(b);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint8_t entries;
  };
  std::vector<Case> cases;
  {
    auto v = good;
    v[1] = 1;  // the count limits the walk
    cases.push_back({"count 1", v, 1});
  }
  {
    auto v = good;
    v[1] = 0;
    cases.push_back({"count 0", v, 0});
  }
  {
    auto v = good;
    // Index 21 is the kind byte of the second entry, so the first one is still taken.
    v[21] = 0x07;  // an entry of another kind
    cases.push_back({"other kind", v, 1});
  }
  {
    auto v = good;
    v.pop_back();  // the last entry reaches past the data
    cases.push_back({"cut entry", v, 1});
  }
  {
    auto v = good;
    // The entry starts at 2 and its x lies 7 bytes in, low byte first. These two top bytes turn
    // 10.5f (0x41280000) into 0x7FC00000. The walk ends there, so the sound second entry is not
    // taken either.
    v[2 + 7 + 3] = 0x7F;  // the full entry's x: a NaN
    v[2 + 7 + 2] = 0xC0;
    cases.push_back({"entry refused", v, 0});
  }
  {
    auto v = good;
    v[1] = 9;  // more promised than there is
    cases.push_back({"count above the entries", v, 2});
  }
  for (const Case& c : cases) {
    vrl::UpdateBundleMsg back;
    size_t used = 0;
    ASSERT_TRUE(vrl::DecodeMessage(c.bytes.data(), c.bytes.size(), back, &used)) << c.what;
    EXPECT_EQ(back.used, c.entries) << c.what;
    // count keeps the byte as received, while used says how many entries were taken; with a count
    // of 9 they are 9 and 2.
    EXPECT_EQ(back.count, c.bytes[1]) << c.what;
    // What was taken writes back to the same bytes.
    vrl::ByteWriter w;
    // Write puts out the body alone, so the kind byte is added by hand. For the case of another
    // kind, the result is the first 21 bytes: kind, count and one full entry.
    w.U8(vrl::MMP_UPDATEBUNDLE);
    back.Write(w);
    EXPECT_EQ(w.Data(), std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + used)) << c.what;
  }
  const std::vector<uint8_t> no_count = Bytes({vrl::MMP_UPDATEBUNDLE});
  vrl::UpdateBundleMsg back;
  EXPECT_FALSE(vrl::DecodeMessage(no_count.data(), no_count.size(), back));
}

TEST(UpdateBundle, NeverGrowsPastOneMessage) {
  vrl::UpdateBundleMsg full_entries;
  size_t added = 0;
  while (full_entries.Add(Full(static_cast<uint16_t>(added + 1)))) ++added;
  // 246 bytes are left after the kind and count, which hold 12 entries of 19 with 18 bytes over.
  EXPECT_EQ(added, (vrl::kMaxMessageBytes - 2) / 19);
  EXPECT_LE(VarEncoded(full_entries).size(), vrl::kMaxMessageBytes);
  // The Add that was refused must not have raised the count.
  EXPECT_EQ(full_entries.count, added);

  vrl::UpdateBundleMsg short_entries;
  added = 0;
  while (short_entries.Add(Brief(static_cast<uint16_t>(added + 1)))) ++added;
  // At 13 bytes each, at most 18 short entries fit in 246 bytes, so raising kMaxEntries above 18
  // would break the size check below.
  EXPECT_EQ(added, vrl::UpdateBundleMsg::kMaxEntries);
  EXPECT_LE(VarEncoded(short_entries).size(), vrl::kMaxMessageBytes);
}

}  // namespace
