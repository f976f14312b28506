// What the sound, music and model code needs of the subsystems above it
// that the world's services (game/world/world_services.h) do not already
// give: the screen size and the followed player (frame), the start-up and
// game state, and the texture table (the renderer loads model sheets). The
// owners install their routines at start-up; an entry left empty gives the
// default noted beside it, so the sound code runs alone in tests. The view
// offset, the demo recording flag and the network and demo writers come
// from the world's services, the map size from the map grid.
#pragma once
#include <cstdint>
#include <string_view>

namespace vrl {

// One sprite sheet of a model+skin, as the texture table must load it: the
// picture file, the slot, the pattern size on 256 x 256 textures, and its
// transparency (a TGA keeps its own alpha; any other picture is loaded with
// one-bit alpha and the colour key).
struct ModelSheetRequest {
  std::string_view path;     // full path of the picture file
  uint16_t slot = 0;         // texture slot (SlotBase + 1 .. + 5)
  int pattern_width = 0;
  int pattern_height = 0;
  bool own_alpha = false;    // TGA: keep the file's alpha
  uint32_t color_key = 0;    // 0xFFFFFF white or 0 black, when !own_alpha
};

struct SoundHost {
  // Screen and camera. Defaults: 640 x 480, the followed slot occupied.
  int (*ScreenWidth)() = nullptr;
  int (*ScreenHeight)() = nullptr;
  bool (*FollowedPlayerPresent)() = nullptr;  // the slot FollowedPlayer is occupied

  // Start-up and game state. Defaults: started, not in the menu, no team
  // game, local team 2 (none).
  bool (*Started)() = nullptr;
  bool (*InMenu)() = nullptr;
  bool (*IsTeamGame)() = nullptr;
  uint8_t (*LocalPlayerTeam)() = nullptr;

  // Loads one model sheet into the texture table; false when the picture
  // could not be loaded. Default: nothing is loaded, and that is no error.
  bool (*LoadModelSheet)(const ModelSheetRequest& sheet) = nullptr;
};

SoundHost& SoundHostServices();

// The host's answers, with the defaults above when an entry is empty.
namespace host {
int ScreenWidth();
int ScreenHeight();
bool FollowedPlayerPresent();
bool Started();
bool InMenu();
bool IsTeamGame();
uint8_t LocalPlayerTeam();
}  // namespace host

}  // namespace vrl
