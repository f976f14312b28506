#include "common/byte_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/short_string.h"

using vrl::ByteReader;
using vrl::ByteWriter;

TEST(ByteIo, RoundTripsLittleEndianFields) {
  ByteWriter w;
  w.U8(0xAB);
  w.I16(-2);
  w.U32(0x01020304);
  w.F32(1.5f);
  w.F64(-2.25);
  w.FixedShortString("abc", 5);
  w.VarShortString("hello");
  ASSERT_TRUE(w.Ok());
  const auto& d = w.Data();
  ASSERT_EQ(d.size(), 1u + 2 + 4 + 4 + 8 + 6 + 6);
  EXPECT_EQ(d[3], 0x04);  // lowest byte first
  EXPECT_EQ(d[19], 3);    // length byte of the fixed field
  EXPECT_EQ(d[23], 0);    // zeroed tail
  EXPECT_EQ(d[24], 0);

  ByteReader r(d);
  EXPECT_EQ(r.U8(), 0xAB);
  EXPECT_EQ(r.I16(), -2);
  EXPECT_EQ(r.U32(), 0x01020304u);
  EXPECT_EQ(r.F32(), 1.5f);
  EXPECT_EQ(r.F64(), -2.25);
  EXPECT_EQ(r.FixedShortString(5), "abc");
  EXPECT_EQ(r.VarShortString(), "hello");
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteIo, ReadingPastEndYieldsZerosAndSticks) {
  const uint8_t d[] = {1, 2, 3};
  ByteReader r(d, sizeof d);
  EXPECT_EQ(r.U16(), 0x0201);
  EXPECT_EQ(r.U32(), 0u);  // only one byte left
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.U8(), 0);  // the cursor went to the end, flag stays
  EXPECT_TRUE(r.Failed());
  char buf[4] = {9, 9, 9, 9};
  r.Bytes(buf, 4);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[3], 0);
}

TEST(ByteIo, ShortStringEdgeCases) {
  struct Case {
    std::vector<uint8_t> bytes;
    size_t capacity;
    bool fixed;
    std::string text;
    bool ok;
    size_t pos_after;
  };
  const std::vector<Case> cases = {
      // length byte above the capacity: cut to the capacity, flagged
      {{10, 'a', 'b', 'c', 'd'}, 3, true, "abc", false, 4},
      // length byte above the remaining data: only what is there, flagged
      {{5, 'x', 'y'}, 30, true, "xy", false, 3},
      {{5, 'x', 'y'}, 255, false, "xy", false, 3},
      // variable string longer than its capacity: cut, flagged, all consumed
      {{4, 'a', 'b', 'c', 'd', 'Z'}, 2, false, "ab", false, 5},
      // empty input
      {{}, 30, true, "", false, 0},
      // exact fit
      {{2, 'h', 'i', 0}, 3, true, "hi", true, 4},
  };
  for (const auto& c : cases) {
    ByteReader r(c.bytes);
    std::string got = c.fixed ? r.FixedShortString(c.capacity) : r.VarShortString(c.capacity);
    EXPECT_EQ(got, c.text);
    EXPECT_EQ(r.Ok(), c.ok) << c.text;
    EXPECT_EQ(r.Pos(), c.pos_after) << c.text;
  }
}

TEST(ByteIo, WriterCapacityIsSticky) {
  ByteWriter w(5);
  w.U32(1);
  EXPECT_TRUE(w.Ok());
  w.U16(2);  // would pass the capacity: nothing written
  EXPECT_TRUE(w.Failed());
  EXPECT_EQ(w.Size(), 4u);
  w.U8(1);  // still failed: a message is either whole or refused
  EXPECT_EQ(w.Size(), 4u);
}

// The fixed form writes into the caller's buffer, the same bytes as the
// growable form, and stops at the buffer's end without touching past it.
TEST(ByteIo, FixedBufferWriterMatchesTheGrowableOne) {
  auto fill = [](ByteWriter& w) {
    w.U8(0xAB);
    w.I16(-2);
    w.U32(0x01020304);
    w.F64(-2.25);
    w.FixedShortString("abc", 5);
    w.Zeros(2);
  };
  ByteWriter grown;
  fill(grown);
  uint8_t buf[32];
  std::memset(buf, 0xEE, sizeof buf);
  ByteWriter fixed(buf, sizeof buf);
  fill(fixed);
  ASSERT_TRUE(fixed.Ok());
  ASSERT_EQ(fixed.Size(), grown.Size());
  EXPECT_EQ(fixed.Written(), buf);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + fixed.Size()), grown.Data());
  EXPECT_EQ(buf[fixed.Size()], 0xEE);
  EXPECT_TRUE(fixed.Data().empty());  // the growable storage stays unused

  fixed.PatchU32(1, 0xA1B2C3D4);
  EXPECT_EQ(buf[1], 0xD4);
  fixed.PatchU32(fixed.Size() - 3, 1);  // would pass the written end
  EXPECT_TRUE(fixed.Failed());
}

TEST(ByteIo, FixedBufferWriterRefusesWhatDoesNotFit) {
  struct Case {
    size_t capacity;
    size_t written;  // after U16, U32, U8
    bool ok;
  };
  for (const Case c : {Case{7, 7, true}, Case{6, 6, false}, Case{1, 0, false}, Case{0, 0, false}}) {
    uint8_t buf[8];
    std::memset(buf, 0xEE, sizeof buf);
    ByteWriter w(buf, c.capacity);
    w.U16(0x0102);
    w.U32(0x03040506);
    w.U8(7);
    EXPECT_EQ(w.Ok(), c.ok) << c.capacity;
    EXPECT_EQ(w.Size(), c.written) << c.capacity;
    for (size_t i = c.written; i < sizeof buf; ++i) EXPECT_EQ(buf[i], 0xEE) << c.capacity << " byte " << i;
  }
  ByteWriter none(nullptr, 16);  // no buffer: nothing fits
  none.U8(1);
  EXPECT_TRUE(none.Failed());
}

TEST(ShortString, AssignCutsAndZeroesTail) {
  vrl::ShortString<4> s("abcdef");
  EXPECT_EQ(s.Str(), "abcd");
  s = "x";
  EXPECT_EQ(s.len, 1);
  EXPECT_EQ(s.chars[1], 0);
  EXPECT_EQ(s.chars[3], 0);
  s.len = 200;  // a corrupt length never reads past the capacity
  EXPECT_EQ(s.View().size(), 4u);
}

TEST(ByteIo, PutU16StoresLowByteFirstAndTouchesOnlyTwoBytes) {
  for (uint16_t v : {uint16_t{0}, uint16_t{0x1234}, uint16_t{0xFFFF}, static_cast<uint16_t>(-5)}) {
    uint8_t buf[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    vrl::PutU16(buf + 1, v);
    EXPECT_EQ(buf[0], 0xEE);
    EXPECT_EQ(buf[3], 0xEE);
    ByteReader r(buf + 1, 2);
    EXPECT_EQ(r.U16(), v);
    EXPECT_EQ(buf[1], v & 0xFF);
  }
}
