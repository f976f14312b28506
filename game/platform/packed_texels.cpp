/*
 * Packs texels into a stream of head words and data, and expands that stream again. Pack and Fill
 * write the same format, so Unpack needs no record of which one ran. Four texels A followed by B
 * and C become the words 4, A, kAsTheyAre | 2, B, C.
 */
#include "game/platform/packed_texels.h"

#include <algorithm>

namespace vrl {

namespace {

// The length of the run of equal texels from `from`, at most `longest`.
size_t RunFrom(const uint32_t* texels, size_t from, size_t count, size_t longest) {
  // Needs from < count. The cap also limits the scan when the caller only asks whether a run is
  // long enough.
  const size_t end = from + std::min(count - from, longest);
  size_t i = from + 1;
  while (i < end && texels[i] == texels[from]) ++i;
  return i - from;
}

}  // namespace

void PackedTexels::Pack(const uint32_t* texels, size_t count) {
  words_.clear();
  count_ = count;
  size_t i = 0;
  while (i < count) {
    const size_t run = RunFrom(texels, i, count, kLongestRun);
    if (run >= kShortestRepeat) {
      words_.push_back(static_cast<uint32_t>(run));
      words_.push_back(texels[i]);
      i += run;
      continue;
    }
    // Texels as they are, up to the next run worth repeating.
    size_t end = i + run;
    while (end < count && end - i < kLongestRun) {
      const size_t next = RunFrom(texels, end, count, kShortestRepeat);
      if (next >= kShortestRepeat) break;
      end += next;
    }
    // The last step may add two texels and pass the limit by one; a longer length would spill into
    // the flag bit.
    end = std::min(end, i + kLongestRun);
    words_.push_back(kAsTheyAre | static_cast<uint32_t>(end - i));
    words_.insert(words_.end(), texels + i, texels + end);
    i = end;
  }
  words_.shrink_to_fit();
}

void PackedTexels::Fill(uint32_t value, size_t count) {
  words_.clear();
  count_ = count;
  // A zero count writes no words, and a short fill is still stored as a repeat.
  for (size_t i = 0; i < count; i += kLongestRun) {
    words_.push_back(static_cast<uint32_t>(std::min(count - i, kLongestRun)));
    words_.push_back(value);
  }
  words_.shrink_to_fit();
}

bool PackedTexels::Unpack(uint32_t* out, size_t count) const {
  // The run lengths add up to count_, so this one check keeps the writes below within `out`.
  if (count != count_) return false;
  size_t at = 0, w = 0;
  while (w < words_.size()) {
    const uint32_t head = words_[w++];
    // kLongestRun has every bit below the flag set, so it also serves as the length mask.
    const size_t run = head & kLongestRun;
    if ((head & kAsTheyAre) != 0) {
      std::copy(words_.begin() + static_cast<ptrdiff_t>(w), words_.begin() + static_cast<ptrdiff_t>(w + run), out + at);
      w += run;
    } else {
      std::fill(out + at, out + at + run, words_[w++]);
    }
    at += run;
  }
  return true;
}

void PackedTexels::Clear() {
  // Swapping with an empty vector frees the storage, which clear() would keep.
  std::vector<uint32_t>().swap(words_);
  count_ = 0;
}

}  // namespace vrl
