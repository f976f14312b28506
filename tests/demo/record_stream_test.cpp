// The record stream: records of every layout are walked in order, a chat
// line by its own length; a kind without a known size and a record cut
// short stop the walk where they stand.
#include "game/demo/record_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/protocol/protocol.h"

namespace {

using vrl::RecordStep;

// Encodes one record and appends it to the stream. The buffer holds the longest record the format
// allows: 4 header bytes, 3 fixed bytes and 255 of chat text, 262 in all. A length of 0 counts as
// a failed encoding. The assertion returns from this function only, so the caller would go on with
// a stream lacking that record.
template <class R>
void Add(std::vector<uint8_t>& s, const R& rec, uint8_t frame, uint16_t second) {
  uint8_t buf[300];
  const size_t n = vrl::EncodeRecord(rec, frame, second, buf);
  ASSERT_GT(n, 0u);
  s.insert(s.end(), buf, buf + n);
}

// The records take 9, 13 and 11 bytes with their 4-byte headers, 33 in all; the cut test relies on
// these lengths and this order.
std::vector<uint8_t> ThreeRecords() {
  std::vector<uint8_t> s;
  Add(s, vrl::MapRestartRecord{.frames = 4, .seconds = 300, .warmup_left = 0}, 4, 300);
  vrl::SayRecord say;
  say.player = 7;
  say.text = "gg all";
  Add(s, say, 10, 301);
  Add(s, vrl::PlayerVitalsRecord{.player = 7, .health = -20, .armor = 5, .frags = 3}, 12, 301);
  return s;
}

TEST(RecordStream, RecordsAreWalkedInOrder) {
  const std::vector<uint8_t> s = ThreeRecords();
  struct Expected {
    uint8_t kind, frame;
    uint16_t second;
    // Payload bytes without the header: the chat line has 3 fixed bytes plus the 6 letters of "gg
    // all".
    size_t size;
  } expected[] = {
      {vrl::DDEMO_MAPRESTART, 4, 300, 5}, {vrl::DDEMO_SAY, 10, 301, 3 + 6}, {vrl::DDEMO_PLAYERVITALS, 12, 301, 7}};
  size_t pos = 0;
  for (const Expected& e : expected) {
    vrl::RawRecord r;
    ASSERT_EQ(vrl::NextRecord(s, pos, r), RecordStep::kRecord);
    EXPECT_EQ(r.header.kind, e.kind);
    EXPECT_EQ(r.header.frame, e.frame);
    EXPECT_EQ(r.header.second, e.second);
    EXPECT_EQ(r.size, e.size);
  }
  vrl::RawRecord r;
  // At the end of the stream the walk reports kEnd, not a cut record, and pos rests on the
  // stream's size.
  EXPECT_EQ(vrl::NextRecord(s, pos, r), RecordStep::kEnd);
  EXPECT_EQ(pos, s.size());
}

TEST(RecordStream, AKindWithoutASizeStopsTheWalk) {
  for (const uint8_t kind : {0, 2, 28, 34, 35, 83, 200, 255}) {
    // Four bytes follow the header, so the stop comes from the kind and not from a missing
    // payload.
    std::vector<uint8_t> s = {1, 0, 0, kind, 9, 9, 9, 9};
    size_t pos = 0;
    vrl::RawRecord r;
    EXPECT_EQ(vrl::NextRecord(s, pos, r), RecordStep::kUnknownKind) << int(kind);
    // The header is filled in even though the walk stops, so a caller can name the kind it met,
    // while pos stays at the record's start.
    EXPECT_EQ(r.header.kind, kind);
    EXPECT_EQ(pos, 0u);
  }
}

TEST(RecordStream, ARecordCutShortIsNotRead) {
  const std::vector<uint8_t> whole = ThreeRecords();
  // Every cut inside the last two records: the records before the cut
  // are read, the cut one is not.
  const size_t first_end = 4 + 5;
  // Cuts run from 10 to 32 bytes, so the first record is whole each time and at least one byte is
  // missing from the stream.
  for (size_t cut = first_end + 1; cut < whole.size(); ++cut) {
    const std::vector<uint8_t> s(whole.begin(), whole.begin() + static_cast<long>(cut));
    size_t pos = 0;
    vrl::RawRecord r;
    RecordStep step;
    // The body is empty because the call itself moves pos; step keeps the result that ended the
    // walk.
    while ((step = vrl::NextRecord(s, pos, r)) == RecordStep::kRecord) {
    }
    // At 9 + 13 = 22 bytes the cut falls exactly behind the chat line, so nothing is left half
    // read and the walk ends normally.
    if (cut == first_end + 4 + 9) {
      EXPECT_EQ(step, RecordStep::kEnd) << cut;  // between two records
      continue;
    }
    EXPECT_EQ(step, RecordStep::kCutShort) << cut;
    // The position must not reach the cut, since that would count the bytes of a record that was
    // never returned.
    EXPECT_LT(pos, cut) << cut;
  }
}

TEST(RecordStream, AClockPastItsFramesIsABadHeader) {
  // The first byte is the frame, and 51 is refused as a bad header without moving pos.
  std::vector<uint8_t> s = {51, 0, 0, vrl::DDEMO_WARMUP, 0, 0};
  size_t pos = 0;
  vrl::RawRecord r;
  EXPECT_EQ(vrl::NextRecord(s, pos, r), RecordStep::kBadHeader);
  EXPECT_EQ(pos, 0u);
}

// The payload sizes of the format, kind by kind.
TEST(RecordStream, EveryKindHasTheFormatsSize) {
  const struct {
    uint8_t kind;
    uint16_t bytes;
  } sizes[] = {{1, 20},  {3, 5},   {4, 71}, {5, 6},   {6, 20},  {7, 16},  {8, 25},  {9, 25},  {10, 25}, {11, 25},
               {12, 25}, {13, 3},  {14, 3}, {15, 13}, {16, 7},  {17, 4},  {18, 2},  {19, 1},  {20, 4},  {21, 4},
               {22, 4},  {23, 4},  {24, 4}, {25, 2},  {26, 4},  {27, 3},  {29, 1},  {30, 2},  {31, 2},  {32, 2},
               {33, 14}, {36, 33}, {37, 4}, {38, 3},  {39, 60}, {40, 20}, {41, 23}, {42, 2},  {43, 3},  {44, 13},
               {45, 9},  {46, 3},  {47, 1}, {48, 2},  {49, 72}, {50, 32}, {51, 32}, {53, 33}, {54, 33}, {55, 3},
               {56, 1},  {57, 3},  {58, 4}, {59, 2},  {60, 20}, {61, 4},  {62, 10}, {63, 3},  {64, 6},  {65, 20},
               {66, 4},  {67, 2},  {68, 3}, {69, 4},  {70, 21}, {71, 4},  {72, 10}, {73, 21}, {74, 3},  {75, 3},
               {76, 2},  {77, 22}, {78, 4}, {79, 22}, {80, 7},  {81, 1},  {82, 4}};
  size_t fixed = 0;
  for (const auto& k : sizes) {
    const vrl::RecordRow* row = vrl::FindRecordRow(k.kind);
    // This has to be an assertion that ends the test, because the row is dereferenced next.
    ASSERT_NE(row, nullptr) << int(k.kind);
    EXPECT_EQ(row->min_bytes, k.bytes) << int(k.kind);
    EXPECT_EQ(row->max_bytes, k.bytes) << int(k.kind);
    ++fixed;
  }
  // With the chat line, every kind the format knows.
  const vrl::RecordRow* say = vrl::FindRecordRow(vrl::DDEMO_SAY);
  ASSERT_NE(say, nullptr);
  // The text may be empty or up to 255 bytes long, so this row is a range where the others have
  // equal bounds.
  EXPECT_EQ(say->min_bytes, 3);
  EXPECT_EQ(say->max_bytes, 3 + 255);
  // The count fails when a row is added to the table without its size being listed here.
  EXPECT_EQ(fixed + 1, std::size(vrl::kRecordRows));
}

}  // namespace
