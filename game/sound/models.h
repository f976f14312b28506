// Player models: a model is a folder under models/, each of its skins a
// description <skin>.vmdl (INI text, section main) naming five sprite sheets;
// the folder also holds the model's eight sounds. The scan validates every
// description and fills the model table; a model+skin's sheets go into the
// texture table when a player first uses it; AssignPlayerModel decides what
// a player shows (forced models, team skins, fallbacks).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/short_string.h"
#include "game/world/players/players.h"

namespace vrl {

constexpr int kModelTableSize = 751;  // entries 0..750
constexpr int kMaxModelCount = 255;   // ModelCount is a byte
constexpr uint16_t kFirstModelSlotBase = 81;
constexpr int kModelSizeLimit = 96;  // frame sizes above this are lowered to it
constexpr int kWalkFrameHeight = 48;
constexpr int kDieFrameWidth = 52;

// The five sprite sheets, in slot order SlotBase + 1 .. + 5.
enum ModelSheet { kSheetWalk, kSheetDie, kSheetCrouch, kSheetWalkPower, kSheetCrouchPower, kSheetCount };
// Their keys in the description.
extern const char* const kModelSheetKeys[kSheetCount];
// The model's sounds, in the order of their sound ids.
extern const char* const kModelSoundFiles[8];

struct TModelRecord {
  uint8_t Loaded = 0;  // the five sheets are loaded
  ShortString<30> ModelDir;
  ShortString<30> Skin;
  uint16_t WalkTex = 0, DieTex = 0, CrouchTex = 0, WalkPowerTex = 0, CrouchPowerTex = 0;
  uint16_t DeathSound1 = 0, DeathSound2 = 0, DeathSound3 = 0, JumpSound = 0;
  uint16_t Pain100Sound = 0, Pain75Sound = 0, Pain50Sound = 0, Pain25Sound = 0;
  uint8_t walkframes = 0, crouchframes = 0, dieframes = 0, modelsizex = 0, diesizey = 0, crouchsizex = 0,
          crouchsizey = 0, walkstartframe = 0, framerefreshtime = 0, dieframerefreshtime = 0, crouchrefreshtime = 0,
          crouchstartframe = 0;
  uint16_t SlotBase = 0;
  // Where the files are: the folder as named on disk and the sheet file
  // names of the description (checked to exist inside that folder).
  std::string Folder;
  std::string Sheets[kSheetCount];
};

struct ModelState {
  std::array<TModelRecord, kModelTableSize> Models{};
  uint8_t ModelCount = 0;
  std::string ModelsDir;  // the scanned models folder
};

ModelState& ModelTable();

// One description as read from its text. A numeric key that is missing,
// not a whole number, or outside 0..255 makes the description unusable:
// its name is kept in bad_key (first reading: the frame counts and sizes)
// or bad_timing_key (second reading: start frames and refresh times).
struct ModelDescription {
  std::string name;  // skin name, lower case, at most 30 characters
  std::string version;
  uint8_t walkframes = 0, dieframes = 0, modelsizex = 0, diesizey = 0, crouchsizex = 0, crouchsizey = 0,
          crouchframes = 0;
  uint8_t walkstartframe = 0, crouchstartframe = 0, framerefreshtime = 0, crouchrefreshtime = 0,
          dieframerefreshtime = 0;
  std::string sheets[kSheetCount];
  std::string bad_key;
  std::string bad_timing_key;
};

ModelDescription ParseModelDescription(std::string_view text);

// Scans the models folder below the base directory and rebuilds the table.
// At start-up (before Started) it also loads each model folder's eight
// sounds into the sample table. False when the models folder holds no
// model folder at all: the console window then shows "FATAL ERROR: no
// models found." and the start-up must end the program. Folders whose
// descriptions are all invalid leave an empty table and give true.
bool LoadModels();

// Loads the five sheets of a table entry into the texture table (once).
void LoadModelTextures(std::string_view model_dir, std::string_view skin);

// "model+skin" helpers: the text before / after the first "+" (both empty
// without "+"), and whether an entry has exactly that name.
std::string ModelName(std::string_view name);
std::string SkinName(std::string_view name);
bool ModelExists(std::string_view name);
// The table index of that name, or -1.
int FindModel(std::string_view name);
std::string ModelEntryName(const TModelRecord& entry);

// Chooses and applies the player's model; true when the chosen model+skin
// was in the table.
bool AssignPlayerModel(Tplayer& player);
// AssignPlayerModel for every occupied slot.
void ReloadPlayerModels();
// Every player takes back its remembered model when that is loaded, then
// AssignPlayerModel.
void RestoreAndReloadModels();

void ResetModels();  // tests: an empty table

}  // namespace vrl
