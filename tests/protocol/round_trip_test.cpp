// One table over every row of net_messages.def and demo_records.def: each
// fixed layout writes its stated size, reads back equal, accepts every
// field at both ends of its range, refuses one past either end (a float
// that is not finite, a text longer than its field) and refuses short data.
// The rows come from the tables themselves, so a new row is covered.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "game/protocol/protocol.h"
#include "tests/protocol/field_probe.h"

namespace {

using vrl::field::Check;
using vrltest::BytesOf;
using vrltest::ChangeField;
using vrltest::NamesOf;
using vrltest::ReadBack;
using vrltest::Sample;

// Writes s, reads the bytes into a fresh struct and writes that struct once more. The second write
// is compared as bytes because == on floats treats -0.0f and 0.0f as equal, so a lost sign would
// not show in the struct comparison.
template <class S>
void ExpectAccepted(const S& s, const std::string& what) {
  const std::vector<uint8_t> bytes = BytesOf(s);
  // A failed ASSERT returns from this helper only, so the caller goes on with its next value.
  ASSERT_EQ(bytes.size(), S::kSize) << what;
  S back{};
  ASSERT_TRUE(ReadBack(bytes, back)) << what;
  EXPECT_TRUE(back == s) << what;
  EXPECT_EQ(BytesOf(back), bytes) << what << ": the read struct writes other bytes";
}

// Write has to put out even a value that Read refuses, at full size. The size is asserted first so
// that the refusal comes from the value and not from missing bytes.
template <class S>
void ExpectRefused(const S& s, const std::string& what) {
  const std::vector<uint8_t> bytes = BytesOf(s);
  ASSERT_EQ(bytes.size(), S::kSize) << what;
  S back{};
  EXPECT_FALSE(ReadBack(bytes, back)) << what << " was accepted";
}

// Every field of S at its ends and one past them.
template <class S>
void ProbeFields(const std::string& type) {
  // The names and ChangeField both come from VisitFields, so index k means the same field in each.
  const std::vector<std::string> names = NamesOf<S>();
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string at = type + "." + names[k];
    // Starts from a new sample for every probe, so field k is the only one that can cause a
    // refusal. The visitor is compiled for all the fields of S, not just field k, which is why
    // each setter below wraps its assignment in an if constexpr on the check.
    auto with = [&](auto set) {
      S s = Sample<S>();
      ChangeField(s, k, set);
      return s;
    };
    // Which check the field has (the visitor hands its type).
    S probe{};
    Check check = Check::Spare;
    // The check is part of the field's type and known only inside the visitor. This copies it into
    // a run-time value for the switch; k is below the field count, so the starting value is always
    // replaced.
    ChangeField(probe, k, [&](auto&, auto c) { check = decltype(c)::kCheck; });
    switch (check) {
      case Check::Range: {
        // Held in 64 bits so that one below or above a narrower field's range can still be
        // computed.
        int64_t lo = 0, hi = 0, wire_lo = 0, wire_hi = 0;
        ChangeField(probe, k, [&](auto& v, auto c) {
          using C = decltype(c);
          using T = std::remove_reference_t<decltype(v)>;
          if constexpr (C::kCheck == Check::Range) {
            lo = C::kLo;
            hi = C::kHi;
            // The limits of the member's own type, which may be wider than the range the table
            // allows.
            wire_lo = std::numeric_limits<T>::min();
            wire_hi = std::numeric_limits<T>::max();
          }
        });
        auto set_to = [&](int64_t value) {
          return with([value](auto& v, auto c) {
            if constexpr (decltype(c)::kCheck == Check::Range)
              v = static_cast<std::remove_reference_t<decltype(v)>>(value);
          });
        };
        ExpectAccepted(set_to(lo), at + " = " + std::to_string(lo));
        ExpectAccepted(set_to(hi), at + " = " + std::to_string(hi));
        // Skipped where the type cannot hold the value one past the end. For a uint8_t with a low
        // end of 0, -1 would be cast to 255 and might be a valid value.
        if (lo > wire_lo) ExpectRefused(set_to(lo - 1), at + " = " + std::to_string(lo - 1));
        if (hi < wire_hi) ExpectRefused(set_to(hi + 1), at + " = " + std::to_string(hi + 1));
        break;
      }
      case Check::Finite: {
        auto set_to = [&](float value) {
          return with([value](auto& v, auto c) {
            if constexpr (decltype(c)::kCheck == Check::Finite) v = value;
          });
        };
        // lowest() is the most negative float; min() would be the smallest positive normal one.
        for (float ok : {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max(), -0.0f,
                         std::numeric_limits<float>::denorm_min()})
          ExpectAccepted(set_to(ok), at + " = " + std::to_string(ok));
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()})
          ExpectRefused(set_to(bad), at + " = " + std::to_string(bad));
        break;
      }
      // The member is a double, but only whole numbers from 0 to 65535 pass. 0.5 lies inside that
      // range, so it tests wholeness apart from the two ends.
      case Check::PackedVelocity: {
        auto set_to = [&](double value) {
          return with([value](auto& v, auto c) {
            if constexpr (decltype(c)::kCheck == Check::PackedVelocity) v = value;
          });
        };
        ExpectAccepted(set_to(0), at + " = 0");
        ExpectAccepted(set_to(65535), at + " = 65535");
        for (double bad : {-1.0, 65536.0, 0.5, std::nan("")})
          ExpectRefused(set_to(bad), at + " = " + std::to_string(bad));
        break;
      }
      case Check::Text: {
        size_t capacity = 0;
        ChangeField(probe, k, [&](auto&, auto c) {
          if constexpr (decltype(c)::kCheck == Check::Text) capacity = decltype(c)::kCapacity;
        });
        // Sets the length after Assign, so the length can exceed the characters stored. With a
        // capacity of 16 and n = 17, Assign gets 16 characters and len then becomes 17.
        auto with_length = [&](size_t n) {
          return with([n](auto& v, auto c) {
            if constexpr (decltype(c)::kCheck == Check::Text) {
              v.Assign(std::string(std::min(n, decltype(c)::kCapacity), 'x'));
              v.len = static_cast<uint8_t>(n);
            }
          });
        };
        ExpectAccepted(with_length(0), at + " empty");
        ExpectAccepted(with_length(capacity), at + " full");
        // The length is one byte: for a capacity of 255, 256 would be cast to 0 and read as an
        // empty text.
        if (capacity < 255) ExpectRefused(with_length(capacity + 1), at + " one longer than its field");
        break;
      }
      case Check::Spare: {
        // No value is refused here, but the bytes must survive the round trip unchanged.
        ExpectAccepted(with([](auto& v, auto c) {
                         if constexpr (decltype(c)::kCheck == Check::Spare) v.fill(0xFF);
                       }),
                       at + " all ones");
        break;
      }
    }
  }
}

template <class S>
void ProbeLayout(const std::string& type) {
  // Adds the type's name to each failure reported below, including those from the nested helpers.
  SCOPED_TRACE(type);
  const S sample = Sample<S>();
  ExpectAccepted(sample, type + " sample");
  ProbeFields<S>(type);
  // Every shorter piece of the bytes is refused.
  const std::vector<uint8_t> bytes = BytesOf(sample);
  // Stops one short of the full size, which the sample above has already shown to be accepted.
  for (size_t n = 0; n < bytes.size(); ++n) {
    S back{};
    EXPECT_FALSE(ReadBack(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n), back))
        << type << " accepted " << n << " of its " << bytes.size() << " bytes";
  }
}

TEST(ProtocolRoundTrip, EveryFixedMessageLayout) {
  size_t probed = 0;
  vrl::ForEachMessage([&](auto tag) {
    using M = typename decltype(tag)::type;
    // Kinds of variable length have no single size to check and are skipped at compile time.
    if constexpr (vrl::FixedLayout<M>) {
      const vrl::MessageRow* row = vrl::FindMessageRow(M::kKind);
      ASSERT_NE(row, nullptr);
      ProbeLayout<M>(row->name);
      // The row counts the kind byte, while kSize covers the body alone.
      EXPECT_EQ(row->min_bytes, M::kSize + 1) << row->name;
      // The whole message: kind byte and body.
      uint8_t buf[vrl::kMaxMessageBytes];
      const M sample = Sample<M>();
      ASSERT_EQ(vrl::EncodeMessage(sample, buf), M::kSize + 1) << row->name;
      EXPECT_EQ(buf[0], M::kKind);
      M back{};
      size_t used = 0;
      EXPECT_TRUE(vrl::DecodeMessage(buf, M::kSize + 1, back, &used)) << row->name;
      EXPECT_EQ(used, M::kSize + 1);
      EXPECT_TRUE(back == sample) << row->name;
      ++probed;
    }
  });
  // Counts the fixed rows from the table's own sizes, leaving out those with no direction. A fixed
  // row whose struct was not probed above makes the two counts differ.
  size_t fixed_rows = 0;
  for (const auto& row : vrl::kMessageRows)
    if (row.direction != vrl::Direction::None && row.min_bytes == row.max_bytes) ++fixed_rows;
  EXPECT_EQ(probed, fixed_rows);
}

TEST(ProtocolRoundTrip, EveryFixedRecordLayout) {
  size_t probed = 0;
  vrl::ForEachRecord([&](auto tag) {
    using R = typename decltype(tag)::type;
    if constexpr (vrl::FixedLayout<R>) {
      const vrl::RecordRow* row = vrl::FindRecordRow(R::kKind);
      ASSERT_NE(row, nullptr);
      ProbeLayout<R>(row->name);
      // Unlike a message row, a record row counts the payload without its header.
      EXPECT_EQ(row->min_bytes, R::kSize) << row->name;
      // Header and payload.
      uint8_t buf[4 + 80];
      const R sample = Sample<R>();
      // 50 and 65535 are the values expected back in the first two header fields; the second fills
      // 16 bits.
      ASSERT_EQ(vrl::EncodeRecord(sample, 50, 65535, buf), 4 + R::kSize) << row->name;
      vrl::ByteReader r(buf, 4);
      vrl::DemoRecordHeader header;
      ASSERT_TRUE(header.Read(r));
      EXPECT_EQ(header, (vrl::DemoRecordHeader{50, 65535, R::kKind}));
      R back{};
      // Decoding starts after the four header bytes, since the kind has already been read from
      // there.
      EXPECT_TRUE(vrl::DecodeRecord(buf + 4, R::kSize, back)) << row->name;
      EXPECT_TRUE(back == sample) << row->name;
      ++probed;
    }
  });
  size_t fixed_rows = 0;
  for (const auto& row : vrl::kRecordRows)
    if (row.min_bytes == row.max_bytes) ++fixed_rows;
  EXPECT_EQ(probed, fixed_rows);
}

// The datagrams that carry the messages go through the same codecs.
TEST(ProtocolRoundTrip, EveryDatagramLayout) {
  // These layouts are named by hand, so a new datagram has to be added here to be probed.
  ProbeLayout<vrl::BundleHeader>("BundleHeader");
  ProbeLayout<vrl::AckDatagram>("AckDatagram");
  ProbeLayout<vrl::ProbeDatagram>("ProbeDatagram");
}

}  // namespace
