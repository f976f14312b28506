// A texture's texels kept in little room for as long as the program must be
// able to give them back (a window's textures are lost with their device):
// a run of one repeated value (transparent borders, flat colours, a blank
// texture) is stored as its length and the value, the texels between such
// runs as they are. A picture of all different texels takes one word more
// than its texels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrl {

class PackedTexels {
 public:
  // Keeps `count` texels (replacing what was kept).
  void Pack(const uint32_t* texels, size_t count);
  // Keeps `count` texels of one value.
  void Fill(uint32_t value, size_t count);
  // Writes the kept texels to `out`, which holds `count` of them; false
  // (and nothing written) when `count` is not the number kept.
  bool Unpack(uint32_t* out, size_t count) const;
  // Texels kept, and the bytes they take.
  size_t Count() const { return count_; }
  size_t Bytes() const { return words_.size() * sizeof(uint32_t); }
  bool Empty() const { return count_ == 0; }
  // Keeps nothing and gives the room back.
  void Clear();

 private:
  // A word before every run: the top bit marks texels stored one by one,
  // the rest is the run's length; a repeated run has its value after it.
  static constexpr uint32_t kAsTheyAre = 0x80000000u;
  // The shortest run stored as a repeat: shorter ones take no less room
  // as they are.
  static constexpr size_t kShortestRepeat = 3;
  static constexpr size_t kLongestRun = kAsTheyAre - 1;

  std::vector<uint32_t> words_;
  size_t count_ = 0;
};

}  // namespace vrl
