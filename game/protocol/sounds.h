// The fixed sound ids and their files, made from sounds.def. Sound id n is
// the sample loaded from the file of row n; the player models' own sounds
// (death, jump, pain) take the ids after them. The ids travel in messages
// and demo records, so every part of the game names a sound by its SND_
// constant and none keeps a number of its own.
#pragma once
#include <cstdint>
#include <iterator>
#include <string_view>

namespace vrl {

enum SoundId : uint16_t {
#define VRL_SOUND(id, name, file) name = id,
#include "game/protocol/sounds.def"
#undef VRL_SOUND
};

struct SoundRow {
  SoundId id;
  std::string_view name;  // the constant as written: "SND_1_MIN", ...
  const char* file;       // the file in the sound folder: "1_min.wav", ...
};

// One row per fixed sound, in id order.
inline constexpr SoundRow kSoundTable[] = {
#define VRL_SOUND(id, name, file) {name, #name, file},
#include "game/protocol/sounds.def"
#undef VRL_SOUND
};

inline constexpr int kFixedSoundCount = static_cast<int>(std::size(kSoundTable));

// File name of fixed sound id 1..kFixedSoundCount (as written in the sound
// folder); null for any other id.
constexpr const char* SoundFileName(int id) {
  return id >= 1 && id <= kFixedSoundCount ? kSoundTable[id - 1].file : nullptr;
}

namespace sound_table {

// Row n holds id n: no id is used twice and none is left out, so an id is
// also the row that holds it.
constexpr bool IdsFollowRows() {
  for (int row = 0; row < kFixedSoundCount; ++row)
    if (kSoundTable[row].id != row + 1) return false;
  return true;
}

// A constant is SND_ and its file's name without ".wav", in capitals.
constexpr bool NameFollowsFile(const SoundRow& row) {
  const std::string_view file = row.file, ext = ".wav", prefix = "SND_";
  if (file.size() <= ext.size() || file.substr(file.size() - ext.size()) != ext) return false;
  const std::string_view stem = file.substr(0, file.size() - ext.size());
  if (row.name.size() != prefix.size() + stem.size() || row.name.substr(0, prefix.size()) != prefix) return false;
  for (size_t i = 0; i < stem.size(); ++i) {
    const char c = stem[i];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (row.name[prefix.size() + i] != upper) return false;
  }
  return true;
}

constexpr bool NamesFollowFiles() {
  for (const SoundRow& row : kSoundTable)
    if (!NameFollowsFile(row)) return false;
  return true;
}

}  // namespace sound_table

static_assert(sound_table::IdsFollowRows(), "sounds.def: ids run 1, 2, 3, ... in row order, each once");
static_assert(sound_table::NamesFollowFiles(), "sounds.def: each name is SND_ and its file name in capitals");

}  // namespace vrl
