// One standard bzip2 stream made of pieces compressed apart: each piece is
// packed on its own (one block each) and their blocks are joined bit by bit
// under one stream head and end, with the stream's combined CRC. A piece
// repeated many times costs one compression, so a test gets a stream of a
// hundred megabytes of records in well under a second.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/bzip2_codec.h"

namespace vrltest {

class Bzip2Blocks {
 public:
  // A piece of at most 800 000 bytes (one block of 900 kB level 9); false
  // when it does not pack into exactly one block.
  bool Add(const std::vector<uint8_t>& piece, int times = 1) {
    std::vector<uint8_t> packed;
    if (piece.size() > 800000 || !vrl::Bzip2Compress(piece.data(), piece.size(), packed)) return false;
    const size_t bits = packed.size() * 8;
    if (bits < 32 + 80 + 80) return false;
    // The end marker sits 80 bits before the end, give or take the padding.
    size_t end = 0;
    for (size_t pad = 0; pad < 8 && end == 0; ++pad)
      if (Read(packed, bits - 80 - pad, 48) == kEndMagic) end = bits - 80 - pad;
    if (end == 0 || Read(packed, 32, 48) != kBlockMagic) return false;
    const uint32_t block_crc = static_cast<uint32_t>(Read(packed, 80, 32));
    // One block: the stream's combined CRC is that block's own.
    if (static_cast<uint32_t>(Read(packed, end + 48, 32)) != block_crc) return false;
    for (int i = 0; i < times; ++i) {
      for (size_t b = 32; b < end; ++b) Put(Read(packed, b, 1), 1);
      combined_ = ((combined_ << 1) | (combined_ >> 31)) ^ block_crc;
    }
    return true;
  }
  // The whole stream: "BZh9", the blocks, the end marker and combined CRC.
  std::string Stream() const {
    Bzip2Blocks whole;
    for (char c : std::string("BZh9")) whole.Put(static_cast<uint8_t>(c), 8);
    // The head ends on a byte boundary: the blocks' bits follow as they are.
    whole.bytes_.insert(whole.bytes_.end(), bytes_.begin(), bytes_.end());
    if (!bytes_.empty()) whole.used_ = used_;
    whole.Put(kEndMagic, 48);
    whole.Put(combined_, 32);
    return std::string(whole.bytes_.begin(), whole.bytes_.end());
  }

 private:
  static constexpr uint64_t kBlockMagic = 0x314159265359ull;
  static constexpr uint64_t kEndMagic = 0x177245385090ull;

  static uint64_t Read(const std::vector<uint8_t>& bytes, size_t bit, int count) {
    uint64_t v = 0;
    for (int i = 0; i < count; ++i, ++bit) v = (v << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
    return v;
  }
  void Put(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used_ == 8) {
        bytes_.push_back(0);
        used_ = 0;
      }
      bytes_.back() |= static_cast<uint8_t>(((value >> i) & 1u) << (7 - used_));
      ++used_;
    }
  }

  std::vector<uint8_t> bytes_;
  int used_ = 8;  // bits used in the last byte
  uint32_t combined_ = 0;
};

}  // namespace vrltest
