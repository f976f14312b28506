// The tables as a whole: names and values of the kinds, the kinds known by
// two names, the bytes of layouts at the offsets the catalogue gives, the
// records that share a message's bytes, and that encoding allocates nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/protocol/protocol.h"
#include "tests/common/allocation_counter.h"

namespace {

// Inserting each kind into a set catches a value listed twice, and comparing the lookup's result
// with the row's own address proves that the search lands on that very entry, not on another with
// the same kind.
TEST(Catalogue, EveryMessageKindOfTheRangeIsARowOnce) {
  std::set<int> kinds;
  for (const auto& row : vrl::kMessageRows) {
    EXPECT_TRUE(kinds.insert(row.kind).second) << int(row.kind);
    EXPECT_EQ(vrl::FindMessageRow(row.kind), &row);
  }
  // 0x00..0x62, every value a kind or an ignored value.
  EXPECT_EQ(kinds.size(), 0x63u);
  // 99 distinct values with 0x62 as the largest leave no gap from 0x00 up, so a new kind past the
  // end means changing the count, this maximum and the refused 0x63 below together.
  EXPECT_EQ(*kinds.rbegin(), 0x62);
  EXPECT_EQ(vrl::FindMessageRow(0x63), nullptr);
  // Ignored values keep a row, marked Direction::None, so the lookup gives a row for them and null
  // only past the table's end. The result is dereferenced here without a check.
  for (int ignored : {0x00, 0x12, 0x18, 0x45, 0x54, 0x5F, 0x60})
    EXPECT_EQ(vrl::FindMessageRow(static_cast<uint8_t>(ignored))->direction, vrl::Direction::None);
}

// The visitor hands the callback an empty tag whose nested type is the struct for the kind. Its
// return value must agree with the row: false for Direction::None, true for the rest.
TEST(Catalogue, VisitingAKindGivesItsStruct) {
  for (const auto& row : vrl::kMessageRows) {
    // No kind equals -1, so a visitor that returned true without calling the callback, or called
    // it with the wrong struct, fails the comparison below.
    int seen = -1;
    const bool known = vrl::VisitMessageKind(row.kind, [&](auto tag) { seen = decltype(tag)::type::kKind; });
    EXPECT_EQ(known, row.direction != vrl::Direction::None) << row.name;
    if (known) {
      EXPECT_EQ(seen, row.kind) << row.name;
    }
  }
  for (const auto& row : vrl::kRecordRows) {
    int seen = -1;
    EXPECT_TRUE(vrl::VisitRecordKind(row.kind, [&](auto tag) { seen = decltype(tag)::type::kKind; }));
    EXPECT_EQ(seen, row.kind) << row.name;
  }
  // Kinds no demo carries have no struct and no size.
  for (int absent : {0, 2, 28, 34, 35, 83, 255}) {
    // The record table has holes, unlike the message table: here the visitor and the row lookup
    // must both refuse the same values, 0 and 255 included.
    EXPECT_FALSE(vrl::VisitRecordKind(static_cast<uint8_t>(absent), [](auto) {})) << absent;
    EXPECT_EQ(vrl::FindRecordRow(static_cast<uint8_t>(absent)), nullptr) << absent;
  }
}

TEST(Catalogue, KindsKnownByTwoNamesCarryBoth) {
  // Both names must be the same number at compile time, so a renumbering of just one of them stops
  // the build before any test runs.
  static_assert(vrl::MMP_PAIN == vrl::MMP_REWARD && vrl::MMP_REWARD == 0x29);
  static_assert(vrl::DDEMO_PAIN == vrl::DDEMO_REWARD && vrl::DDEMO_REWARD == 27);
  static_assert(vrl::RewardMsg::kKind == 0x29 && vrl::RewardRecord::kKind == 27);
  EXPECT_STREQ(vrl::FindMessageRow(0x29)->name, "MMP_REWARD");
  EXPECT_STREQ(vrl::FindMessageRow(0x29)->also_named, "MMP_PAIN");
  EXPECT_STREQ(vrl::FindRecordRow(27)->also_named, "DDEMO_PAIN");
  EXPECT_STREQ(vrl::FindMessageRow(0x13)->name, "TMP_cl_ObjDestroy");
  // A kind with a single name carries an empty string in also_named, not null: EXPECT_STREQ tells
  // the two apart.
  EXPECT_STREQ(vrl::FindMessageRow(0x08)->also_named, "");
}

// Sizes of the whole messages as the catalogue lists them.
TEST(Catalogue, MessageSizesAreThoseOfTheIndex) {
  struct Case {
    uint8_t kind;
    int bytes;
  };
  // The sizes count the kind byte: 0x62 is 1 byte, its kind and nothing else, and 0x08 is 18, the
  // size the encoded DamageMsg has further down. These kinds have a fixed size, so the minimum and
  // maximum are equal.
  const Case cases[] = {{0x01, 69}, {0x02, 95}, {0x03, 19}, {0x07, 9},  {0x08, 18}, {0x0B, 19}, {0x0C, 14},
                        {0x0D, 19}, {0x0E, 10}, {0x10, 24}, {0x13, 8},  {0x15, 17}, {0x1C, 19}, {0x22, 69},
                        {0x25, 32}, {0x27, 37}, {0x2B, 61}, {0x2D, 34}, {0x35, 21}, {0x3A, 21}, {0x3F, 22},
                        {0x42, 22}, {0x50, 44}, {0x55, 68}, {0x5A, 23}, {0x5B, 23}, {0x61, 8},  {0x62, 1}};
  for (const Case& c : cases) {
    const vrl::MessageRow* row = vrl::FindMessageRow(c.kind);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->min_bytes, c.bytes) << row->name;
    EXPECT_EQ(row->max_bytes, c.bytes) << row->name;
  }
  EXPECT_EQ(vrl::FindMessageRow(vrl::MMP_SAY)->min_bytes, 4);
  EXPECT_EQ(vrl::FindMessageRow(vrl::MMP_UPDATEBUNDLE)->max_bytes, vrl::kMaxMessageBytes);
}

template <class M>
std::vector<uint8_t> Encoded(const M& m) {
  uint8_t buf[vrl::kMaxMessageBytes];
  // The array's size reaches EncodeMessage through its type. A refused encoding returns 0 and
  // gives an empty vector, which the size assertions in the callers catch before any byte is
  // indexed.
  const size_t n = vrl::EncodeMessage(m, buf);
  return std::vector<uint8_t>(buf, buf + n);
}

uint32_t FloatBits(float f) {
  // Copying the bytes is the defined way to see a float's bit pattern; a pointer cast would break
  // the aliasing rules. Callers shift the result right by 24 to get the byte that comes last on
  // the wire.
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Fields sit at the offsets the catalogue gives, little-endian.
TEST(Catalogue, FieldsSitAtTheirOffsets) {
  vrl::DamageMsg d;
  d.weapon = 6;
  d.cause = 0;
  d.armor = 0x33;
  d.victim = 0x0102;
  d.attacker = 0x0304;
  d.health = -45;
  d.x = 1.5f;
  d.y = -2;
  const auto dm = Encoded(d);
  ASSERT_EQ(dm.size(), 18u);
  EXPECT_EQ(dm[0], 0x08);
  EXPECT_EQ(dm[1], 6);
  EXPECT_EQ(dm[3], 0x33);
  // Low byte first: victim 0x0102 puts 0x02 at 4, and attacker 0x0304 puts its high byte 0x03 at
  // 7. Health -45 is 0xFFD3 in 16 bits, so 0xD3 then 0xFF.
  EXPECT_EQ(dm[4], 0x02);
  EXPECT_EQ(dm[7], 0x03);
  EXPECT_EQ(dm[8], 0xD3);  // -45
  EXPECT_EQ(dm[9], 0xFF);
  // x fills bytes 10 to 13 and y 14 to 17. The top byte of 1.5f is 0x3F and that of -2.0f is 0xC0.
  EXPECT_EQ(dm[13], FloatBits(1.5f) >> 24);
  EXPECT_EQ(dm[17], FloatBits(-2.0f) >> 24);

  vrl::PlayerInfoMsg p;
  p.team = 1;
  p.player = 0xABCD;
  p.name.Assign("Ann");
  p.address.Assign("0.0.0.0");
  p.port = 29991;
  const auto pm = Encoded(p);
  ASSERT_EQ(pm.size(), 95u);
  EXPECT_EQ(pm[11], 0xCD);
  EXPECT_EQ(pm[15], 3);  // name length
  EXPECT_EQ(pm[16], 'A');
  // The name's space has a fixed width: the address length sits at 77 although "Ann" fills just
  // three of the bytes from 16 on.
  EXPECT_EQ(pm[77], 7);  // address length
  // The shift binds tighter than the or, so this is low byte plus high byte: 29991 is 0x7527, sent
  // as 0x27, 0x75.
  EXPECT_EQ(pm[93] | pm[94] << 8, 29991);

  vrl::KnockbackMsg k;
  k.player = 5;
  k.push_y = vrl::field::PackedVelocity::Pack(7.3);  // held to 5: 65535
  k.push_x = vrl::field::PackedVelocity::Pack(0);    // trunc(32767.5)
  const auto km = Encoded(k);
  double y, x;
  // The packed pushes travel as 8-byte doubles, y before x. Offsets 3 and 11 are not aligned for a
  // double, hence the copies.
  std::memcpy(&y, km.data() + 3, 8);
  std::memcpy(&x, km.data() + 11, 8);
  EXPECT_EQ(y, 65535);
  EXPECT_EQ(x, 32767);
  // The low end of the range: -5 packs to 0, 0 to 32767 and anything from 5 up to 65535.
  EXPECT_EQ(vrl::field::PackedVelocity::Pack(-5), 0);

  vrl::FireRailRecord r;
  r.object = 0x1111;
  r.start_x = -3;
  r.shooter = 0x2222;
  r.end_x = 600;
  r.colour = 8;
  // Four header bytes come before the 25 of the payload, so the checks below write each offset as
  // 4 plus the place in the payload.
  uint8_t buf[4 + 25];
  ASSERT_EQ(vrl::EncodeRecord(r, 12, 0x0304, buf), sizeof buf);
  EXPECT_EQ(buf[0], 12);
  EXPECT_EQ(buf[1], 0x04);
  EXPECT_EQ(buf[3], vrl::DDEMO_FIRERAIL);
  EXPECT_EQ(buf[4 + 2], 0xFD);  // -3
  EXPECT_EQ(buf[4 + 10], 0x22);
  EXPECT_EQ(buf[4 + 15], FloatBits(600) >> 24);
  EXPECT_EQ(buf[4 + 24], 8);

  vrl::PlayerStatsRecord s;
  s.damage_given = 0x01020304;
  s.hits_bfg = 9;
  s.shots_bfg = 10;
  uint8_t st[60];
  // EncodeRecordPayload writes no header, so these offsets count from the start of the buffer,
  // unlike those of EncodeRecord above.
  ASSERT_EQ(vrl::EncodeRecordPayload(s, st, sizeof st), 60u);
  EXPECT_EQ(st[8], 0x04);
  EXPECT_EQ(st[42], 9);
  EXPECT_EQ(st[58], 10);
}

// A record that reuses a message's struct writes the message's bytes after
// its kind byte, under its own kind.
TEST(Catalogue, RecordsSharingAMessageLayoutWriteItsBytes) {
  vrl::DomCaptureRecord rec;
  rec.column = 4;
  rec.row = 9;
  rec.team = 1;
  vrl::DomCaptureMsg msg = rec;
  uint8_t payload[3];
  ASSERT_EQ(vrl::EncodeRecordPayload(rec, payload, sizeof payload), 3u);
  const auto m = Encoded(msg);
  // The message is one byte longer than the payload, its kind at the front; skipping that byte
  // leaves the three that must match.
  EXPECT_EQ(std::vector<uint8_t>(m.begin() + 1, m.end()), std::vector<uint8_t>(payload, payload + 3));
  static_assert(vrl::DomCaptureRecord::kKind == vrl::DDEMO_DOMCAPTURE);
  static_assert(vrl::DomStateRecord::kKind == vrl::DDEMO_DOMSTATE && vrl::DomStateMsg::kKind == vrl::MMP_DOMSTATE);
  // A message of another kind is not read as this one.
  vrl::DomStateMsg other;
  EXPECT_FALSE(vrl::DecodeMessage(m.data(), m.size(), other));
}

TEST(Catalogue, EncodingAndDecodingAllocateNothing) {
  vrl::SpawnGrenadeMsg g;
  g.owner = 3;
  g.x = 10;
  vrl::UpdateBundleMsg bundle;
  bundle.Add(vrl::FullUpdateMsg{});
  vrl::SayMsg say;
  say.text.Assign("gg");
  uint8_t buf[vrl::kMaxMessageBytes];
  // The counter starts only after the messages are filled, so whatever Add and Assign do is not
  // counted, just the encoding and decoding below.
  vrltest::AllocationCounter count;
  size_t total = vrl::EncodeMessage(g, buf);
  vrl::SpawnGrenadeMsg back;
  // Here total still holds the encoded size of the grenade, which the decoder needs as its length;
  // only afterwards does it become a plain sum of results.
  total += vrl::DecodeMessage(buf, total, back);
  const size_t n = vrl::EncodeMessage(bundle, buf);
  vrl::UpdateBundleMsg bundle_back;
  total += vrl::DecodeMessage(buf, n, bundle_back);
  const size_t s = vrl::EncodeMessage(say, buf);
  vrl::SayMsg say_back;
  total += vrl::DecodeMessage(buf, s, say_back);
  EXPECT_EQ(count.Count(), 0u);
  EXPECT_GT(total, 0u);
}

TEST(Catalogue, EncodingRefusesABufferTooSmall) {
  vrl::DamageMsg d;
  // One byte less than the 18 a DamageMsg takes. The encoder must answer 0, not the number of
  // bytes that would have fitted.
  uint8_t buf[17];
  EXPECT_EQ(vrl::EncodeMessage(d, buf), 0u);
  // Room for the header and 12 payload bytes is still too little for this record, and the answer
  // is again 0, not the 4 of a header written alone.
  uint8_t rec[4 + 12];
  EXPECT_EQ(vrl::EncodeRecord(vrl::DamageRecord{}, 0, 0, rec), 0u);
}

TEST(Catalogue, RecordHeaderRefusesAFramePastTheClock) {
  // Byte 0 is the frame, bytes 1 and 2 the clock with its low byte first, byte 3 the kind: {50, 1,
  // 0, 9} reads as 50, 1, 9. Frame 50 is the last one accepted.
  const uint8_t ok[4] = {50, 1, 0, 9}, bad[4] = {51, 1, 0, 9};
  vrl::DemoRecordHeader h;
  vrl::ByteReader r(ok, 4);
  EXPECT_TRUE(h.Read(r));
  EXPECT_EQ(h, (vrl::DemoRecordHeader{50, 1, 9}));
  vrl::ByteReader rb(bad, 4);
  EXPECT_FALSE(h.Read(rb));
  // Three bytes hold the frame and the clock but not the kind, so the header is refused as a
  // whole.
  vrl::ByteReader shortr(ok, 3);
  EXPECT_FALSE(h.Read(shortr));
}

}  // namespace
