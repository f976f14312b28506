// What the sound, music and model code needs of the frame above it: the
// screen size and the view offset, the start-up and menu state, the local
// player's team, and the texture table (the renderer loads model sheets).
// The program's wiring installs the routines; an entry left empty gives the
// value in brackets, so the sound code runs alone in tests. The game state
// (team game, followed player, map size) is read from the world directly.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/service_entry.h"

namespace vrl {

// One sprite sheet of a model+skin, as the texture table must load it: the
// picture file, the slot, the pattern size on 256 x 256 textures, and its
// transparency (a TGA keeps its own alpha; any other picture is loaded with
// one-bit alpha and the colour key).
struct ModelSheetRequest {
  std::string_view path;  // full path of the picture file
  uint16_t slot = 0;      // texture slot (SlotBase + 1 .. + 5)
  int pattern_width = 0;
  int pattern_height = 0;
  bool own_alpha = false;  // TGA: keep the file's alpha
  uint32_t color_key = 0;  // 0xFFFFFF white or 0 black, when !own_alpha
};

struct SoundToFrameTable {
  static constexpr const char* kTableName = "SoundToFrame";
  // The render surface's size. [640 x 480]
  VRL_SERVICE(int(), ScreenWidth, 640);
  VRL_SERVICE(int(), ScreenHeight, 480);
  // ViewOffsetX, ViewOffsetY (left as given while empty).
  VRL_SERVICE(void(int& x, int& y), GetViewOffset);
  // The start-up has finished [true]; the front-end menu is shown [false].
  VRL_SERVICE(bool(), Started, true);
  VRL_SERVICE(bool(), InMenu, false);
  // The local player's team; 2 (none) without one. [2]
  VRL_SERVICE(uint8_t(), LocalPlayerTeam, uint8_t{2});
  // Loads one model sheet into the texture table; false when the picture
  // could not be loaded. While empty nothing is loaded, and that is no
  // error. [false]
  VRL_SERVICE(bool(const ModelSheetRequest& sheet), LoadModelSheet, false);
};
SoundToFrameTable& SoundToFrame();

// Tests: the table back to empty.
void ResetSoundHost();

}  // namespace vrl
