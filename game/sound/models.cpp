/*
 * Keeps the table of player models and dresses players from it. LoadModels walks the folders under
 * "models", parses and checks each .vmdl description, and gives every accepted entry five texture
 * slots and its folder's eight sound ids. Sheets are loaded later, the first time
 * LoadModelTextures is asked for an entry, and AssignPlayerModel copies the chosen entry into the
 * player. All of this shares the one state behind ModelTable(), and the sound ids index the
 * samples in Sound(). LoadModels has to run before any lookup by name can succeed.
 */
#include "game/sound/models.h"

#include <map>

#include "common/file_paths.h"
#include "common/game_math.h"
#include "common/ini_file.h"
#include "common/text_words.h"
#include "game/platform/stop_signal.h"
#include "game/sound/sound.h"
#include "game/sound/sound_host.h"
#include "game/world/objects/combat.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

// The order is shared: index k also selects the error text, the frame width and height, and the
// texture slot SlotBase + 1 + k. Moving one key means moving all of them.
const char* const kModelSheetKeys[kSheetCount] = {"walkbmp", "diebmp", "crouchbmp", "walkpowerbmp", "crouchpowerupbmp"};
// EntrySounds, SetEntrySounds and LoadModelSounds rely on this order; a sound's place here is its
// offset within the folder's block of eight ids.
const char* const kModelSoundFiles[8] = {"death1.wav",    "death2.wav",   "death3.wav",   "jump1.wav",
                                         "pain100_1.wav", "pain75_1.wav", "pain50_1.wav", "pain25_1.wav"};

namespace {

constexpr size_t kMaxDescriptionBytes = 64 * 1024;

const char* const kSheetErrors[kSheetCount] = {
    "^1Error loading walk bitmap for ", "^1Error loading die bitmap for ", "^1Error loading crouch bitmap for ",
    "^1Error loading walk power bitmap for ", "^1Error loading crouch power bitmap for "};

// Reads a whole number 0..255; false when the key is missing or holds
// anything else.
bool ReadByte(const IniFile& ini, const char* key, uint8_t& out) {
  // On failure out is left untouched, so the field keeps the default of ModelDescription.
  int32_t v = 0;
  if (!ParseInt32(ini.ReadString("main", key, ""), v) || v < 0 || v > 255) return false;
  out = static_cast<uint8_t>(v);
  return true;
}

// Reads every key even after a failure, but bad keeps just the first key that failed, also across
// several calls with the same string.
void ReadBytes(const IniFile& ini, std::initializer_list<std::pair<const char*, uint8_t*>> keys, std::string& bad) {
  for (const auto& [key, field] : keys)
    if (!ReadByte(ini, key, *field) && bad.empty()) bad = key;
}

// Sizes above the limit are lowered to it, not refused, so an oversized model still enters the
// table.
uint8_t LimitSize(uint8_t v) { return v > kModelSizeLimit ? kModelSizeLimit : v; }

// Uses Folder, which has the spelling found on disk, and not the lower-case ModelDir. ModelsDir
// must be set first.
std::string ModelFolderPath(const TModelRecord& e) { return JoinPath(ModelTable().ModelsDir, e.Folder); }

}  // namespace

ModelState& ModelTable() {
  static ModelState state;
  return state;
}

// Never fails by itself: faults are left in bad_key and bad_timing_key for EnterDescription to
// judge. They are two strings because the timing keys are judged last, after the files and the
// version.
ModelDescription ParseModelDescription(std::string_view text) {
  IniFile ini;
  ini.LoadFromText(text);
  ModelDescription d;
  d.name = LowerCase(ini.ReadString("main", "name", ""));
  // The skin name is cut to 30 characters, so two longer names that differ only after that become
  // the same skin.
  if (d.name.size() > 30) d.name.resize(30);
  d.version = ini.ReadString("main", "version", "");
  ReadBytes(ini,
            {{"walkframes", &d.walkframes},
             {"dieframes", &d.dieframes},
             {"modelsizex", &d.modelsizex},
             {"diesizey", &d.diesizey},
             {"crouchsizex", &d.crouchsizex},
             {"crouchsizey", &d.crouchsizey},
             {"crouchframes", &d.crouchframes}},
            d.bad_key);
  d.modelsizex = LimitSize(d.modelsizex);
  d.diesizey = LimitSize(d.diesizey);
  d.crouchsizex = LimitSize(d.crouchsizex);
  d.crouchsizey = LimitSize(d.crouchsizey);
  for (int k = 0; k < kSheetCount; ++k) d.sheets[k] = ini.ReadString("main", kModelSheetKeys[k], "");
  ReadBytes(ini,
            {{"walkstartframe", &d.walkstartframe},
             {"crouchstartframe", &d.crouchstartframe},
             {"framerefreshtime", &d.framerefreshtime},
             {"crouchrefreshtime", &d.crouchrefreshtime}},
            d.bad_timing_key);
  // An empty death refresh time takes the frame refresh time as read.
  if (ini.ReadString("main", "dieframerefreshtime", "").empty()) d.dieframerefreshtime = d.framerefreshtime;
  else ReadBytes(ini, {{"dieframerefreshtime", &d.dieframerefreshtime}}, d.bad_timing_key);
  // This has to follow the death time above, which takes the value as read: framerefreshtime 40
  // with no death time gives dieframerefreshtime 40 and framerefreshtime 5.
  if (d.framerefreshtime < 1 || d.framerefreshtime > 19) d.framerefreshtime = 5;
  return d;
}

namespace {

// The sound ids of every model folder already in the table, kept across a
// rescan (sounds load only at start-up).
using SoundIds = std::array<uint16_t, 8>;

SoundIds EntrySounds(const TModelRecord& e) {
  return {e.DeathSound1,  e.DeathSound2, e.DeathSound3, e.JumpSound,
          e.Pain100Sound, e.Pain75Sound, e.Pain50Sound, e.Pain25Sound};
}

// The inverse of EntrySounds; both must list the fields in the same order, or a rescan would swap
// sounds.
void SetEntrySounds(TModelRecord& e, const SoundIds& ids) {
  e.DeathSound1 = ids[0];
  e.DeathSound2 = ids[1];
  e.DeathSound3 = ids[2];
  e.JumpSound = ids[3];
  e.Pain100Sound = ids[4];
  e.Pain75Sound = ids[5];
  e.Pain50Sound = ids[6];
  e.Pain25Sound = ids[7];
}

// Loads the eight sounds of a model folder into the next eight sound ids.
SoundIds LoadModelSounds(const TModelRecord& e) {
  SoundState& st = Sound();
  SoundIds ids{};
  // The block takes ids SampleCount + 1 to SampleCount + 8, so a count of 40 needs ids 41 to 48 to
  // be within kMaxSoundId. Without room all eight ids stay 0 and the count does not move.
  if (st.SampleCount + kModelSoundCount > kMaxSoundId) {
    ConsoleWindowLine("no room for the sounds of model \"" + e.Folder + "\"; it stays silent.");
    return ids;
  }
  const std::string folder = ModelFolderPath(e);
  for (int k = 0; k < kModelSoundCount; ++k) {
    const int id = st.SampleCount + 1 + k;
    ids[k] = static_cast<uint16_t>(id);
    const auto path = ResolveName(folder, kModelSoundFiles[k]);
    // A file that cannot be resolved still uses up its id, with sample 0, so the eight ids stay
    // consecutive.
    st.Samples[id] = path ? LoadSampleFile(*path) : 0;
  }
  // Raised only after the loop, because the ids above are computed from the old count.
  st.SampleCount = static_cast<uint16_t>(st.SampleCount + kModelSoundCount);
  return ids;
}

// Validates one description and fills the entry; false (with the console
// lines) when it is skipped.
bool EnterDescription(const std::string& folder_path, const std::string& folder, const std::string& file,
                      TModelRecord& e) {
  const std::string label = "\"" + folder + "\\" + file + "\"";
  std::string text;
  ReadWholeFile(JoinPath(folder_path, file), text, kMaxDescriptionBytes);
  const ModelDescription d = ParseModelDescription(text);
  if (!d.bad_key.empty()) {
    ConsolePrint("bad value model." + d.bad_key);
    ConsoleWindowLine("model " + label + " is invalid. ignored.");
    return false;
  }
  // Collected over all sheets and sounds before refusing, so the console names every absent file
  // in one go.
  bool missing = false;
  for (int k = 0; k < kSheetCount; ++k) {
    // Sheet names come from the description: they must stay inside the folder.
    const bool found = IsSafeRelativeName(d.sheets[k]) && ResolveName(folder_path, d.sheets[k]).has_value();
    if (!found) {
      ConsolePrint(std::string("notfound model.") + kModelSheetKeys[k]);
      missing = true;
    }
  }
  for (const char* sound : kModelSoundFiles) {
    if (!ResolveName(folder_path, sound)) {
      ConsolePrint(std::string("notfound ") + sound);
      missing = true;
    }
  }
  if (missing) {
    ConsoleWindowLine("model " + label + " is invalid. ignored.");
    return false;
  }
  // Compared as text: "2" passes, while "2.0" or "02" is refused.
  if (d.version != "2") {
    ConsoleWindowLine("model " + label + " have old version. ignored.");
    return false;
  }
  if (!d.bad_timing_key.empty()) {
    ConsolePrint("bad value model." + d.bad_timing_key);
    ConsoleWindowLine("model " + label + " is invalid. ignored.");
    return false;
  }
  // Reached only when every check has passed, so a refused description leaves the entry as it was.
  // The reset drops the texture ids, sounds and Loaded mark of an entry that held this place
  // before a rescan.
  e = TModelRecord{};
  // Lower case here and in Skin, because lookups compare exactly and requested names are lowered
  // first.
  e.ModelDir = LowerCase(folder);
  e.Skin = d.name;
  e.Folder = folder;
  e.walkframes = d.walkframes;
  e.dieframes = d.dieframes;
  e.modelsizex = d.modelsizex;
  e.diesizey = d.diesizey;
  e.crouchsizex = d.crouchsizex;
  e.crouchsizey = d.crouchsizey;
  e.crouchframes = d.crouchframes;
  e.walkstartframe = d.walkstartframe;
  e.crouchstartframe = d.crouchstartframe;
  e.framerefreshtime = d.framerefreshtime;
  e.crouchrefreshtime = d.crouchrefreshtime;
  e.dieframerefreshtime = d.dieframerefreshtime;
  for (int k = 0; k < kSheetCount; ++k) e.Sheets[k] = d.sheets[k];
  return true;
}

}  // namespace

// Returns false only when there is no model folder at all; folders without one valid description
// still give true and an empty table.
bool LoadModels() {
  ModelState& ms = ModelTable();
  // Sound ids of the folders entered so far (a rescan keeps them).
  std::map<std::string, SoundIds> kept;
  // Must come before the scan, which overwrites these records. The key is the folder, so several
  // skins of one folder share one record of ids.
  for (int i = 0; i < ms.ModelCount; ++i) kept[ms.Models[i].ModelDir.Str()] = EntrySounds(ms.Models[i]);

  const auto dir = ResolveName(Sound().BaseDir, "models");
  std::vector<std::string> folders;
  if (dir)
    for (std::string& name : ListDirectorySorted(*dir, {}, false))
      if (DirectoryExists(JoinPath(*dir, name))) folders.push_back(std::move(name));
  ms.ModelCount = 0;
  // Also covers a "models" folder that was not found, so dir holds a value from here on.
  if (folders.empty()) {
    ConsoleWindowLine("FATAL ERROR: no models found.");
    return false;
  }
  // Set before the sounds are loaded, since LoadModelSounds builds its paths from it.
  ms.ModelsDir = *dir;
  int count = 0;
  for (const std::string& folder : folders) {
    if (StopRequested()) break;  // start-up ends; the scan need not finish
    const std::string folder_path = JoinPath(*dir, folder);
    for (const std::string& file : ListDirectorySorted(folder_path, ".vmdl")) {
      const std::string label = "\"" + folder + "\\" + file + "\"";
      ConsoleWindowLine("Loading model " + label);
      if (count >= kMaxModelCount) {
        ConsoleWindowLine("model " + label + " ignored: the model table is full.");
        continue;
      }
      // The place is only claimed by ++count below; after a refusal the next description is
      // written to the same record.
      TModelRecord& e = ms.Models[count];
      if (!EnterDescription(folder_path, folder, file, e)) continue;
      e.Loaded = 0;
      // Entries lie five slots apart and use SlotBase + 1 to SlotBase + 5: entry 0 takes offsets 1
      // to 5 from kFirstModelSlotBase, entry 1 takes 6 to 10, so none overlap.
      e.SlotBase = static_cast<uint16_t>(kFirstModelSlotBase + 5 * count);
      ++count;
    }
  }
  ms.ModelCount = static_cast<uint8_t>(count);

  // The sounds: once per folder at start-up; a rescan keeps the ids.
  const bool startup = !SoundToFrame().Started();
  // During this loop Loaded means "sounds given", not "sheets loaded".
  for (int i = 0; i < count; ++i) {
    TModelRecord& e = ms.Models[i];
    if (e.Loaded) continue;  // marked: sounds already given
    if (StopRequested()) break;
    SoundIds ids{};
    if (startup) {
      ids = LoadModelSounds(e);
    } else if (auto it = kept.find(e.ModelDir.Str()); it != kept.end()) {
      // A folder that first appears in a rescan is not in kept, so its ids stay 0.
      ids = it->second;
    }
    // Starts at i to cover the entry itself, then gives the same ids to the other skins of the
    // folder: three skins cost eight ids, not twenty-four.
    for (int j = i; j < count; ++j) {
      TModelRecord& other = ms.Models[j];
      if (!other.Loaded && other.ModelDir.View() == e.ModelDir.View()) {
        SetEntrySounds(other, ids);
        other.Loaded = 1;
      }
    }
  }
  // Clears the borrowed mark. Left at 1, it would make LoadModelTextures return early and the
  // sheets would never load.
  for (int i = 0; i < count; ++i) ms.Models[i].Loaded = 0;
  // No valid description leaves the table empty; the start-up then falls
  // back to "dovav+default" with its own message and goes on.
  ConsoleWindowLine(std::to_string(count) + " models processed.");
  return true;
}

// Both names must be in lower case, as stored. An unknown pair does nothing, and an entry already
// loaded is not loaded again.
void LoadModelTextures(std::string_view model_dir, std::string_view skin) {
  ModelState& ms = ModelTable();
  for (int i = 0; i < ms.ModelCount; ++i) {
    TModelRecord& e = ms.Models[i];
    if (e.ModelDir.View() != model_dir || e.Skin.View() != skin) continue;
    if (e.Loaded) return;
    const std::string folder = ModelFolderPath(e);
    // In sheet order: the two power sheets have the same frame measures as the plain walk and
    // crouch sheets.
    const int widths[kSheetCount] = {e.modelsizex, kDieFrameWidth, e.crouchsizex, e.modelsizex, e.crouchsizex};
    const int heights[kSheetCount] = {kWalkFrameHeight, e.diesizey, e.crouchsizey, kWalkFrameHeight, e.crouchsizey};
    for (int k = 0; k < kSheetCount; ++k) {
      const auto path = ResolveName(folder, e.Sheets[k]);
      const std::string lower = LowerCase(e.Sheets[k]);
      ModelSheetRequest sheet;
      const std::string full = path ? *path : JoinPath(folder, e.Sheets[k]);
      sheet.path = full;
      sheet.slot = static_cast<uint16_t>(e.SlotBase + 1 + k);
      sheet.pattern_width = widths[k];
      sheet.pattern_height = heights[k];
      sheet.own_alpha = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".tga") == 0;
      // Sheets before kSheetWalkPower get white as the color key, the power sheets get black.
      sheet.color_key = k < kSheetWalkPower ? 0xFFFFFFu : 0u;
      // Without a texture table nothing is loaded, and that is no error.
      auto& load = SoundToFrame().LoadModelSheet;
      // An unresolved path is reported without calling the loader. The other sheets are still
      // tried.
      if (load && (!path || !load(sheet)))
        ConsolePrint(kSheetErrors[k] + std::string(model_dir) + "+" + std::string(skin));
    }
    // The slot numbers are set and the entry marked loaded even if a sheet failed, so the error is
    // printed once and not at every assignment.
    e.WalkTex = static_cast<uint16_t>(e.SlotBase + 1);
    e.DieTex = static_cast<uint16_t>(e.SlotBase + 2);
    e.CrouchTex = static_cast<uint16_t>(e.SlotBase + 3);
    e.WalkPowerTex = static_cast<uint16_t>(e.SlotBase + 4);
    e.CrouchPowerTex = static_cast<uint16_t>(e.SlotBase + 5);
    e.Loaded = 1;
    return;
  }
}

// Splits at the first plus: "a+b+c" gives model "a" and skin "b+c". A name without a plus gives an
// empty string here and in SkinName.
std::string ModelName(std::string_view name) {
  const size_t plus = name.find('+');
  return plus == std::string_view::npos ? std::string() : std::string(name.substr(0, plus));
}

std::string SkinName(std::string_view name) {
  const size_t plus = name.find('+');
  return plus == std::string_view::npos ? std::string() : std::string(name.substr(plus + 1));
}

std::string ModelEntryName(const TModelRecord& entry) { return entry.ModelDir.Str() + "+" + entry.Skin.Str(); }

// Returns the first match, or -1. The length is tested first, which keeps name[dir] in range:
// "dovav+red" has 9 characters, 5 + 1 + 3.
int FindModel(std::string_view name) {
  const ModelState& ms = ModelTable();
  for (int i = 0; i < ms.ModelCount; ++i) {
    const TModelRecord& e = ms.Models[i];
    const size_t dir = e.ModelDir.Size();
    if (name.size() == dir + 1 + e.Skin.Size() && name.substr(0, dir) == e.ModelDir.View() && name[dir] == '+' &&
        name.substr(dir + 1) == e.Skin.View())
      return i;
  }
  return -1;
}

bool ModelExists(std::string_view name) { return FindModel(name) >= 0; }

namespace {

// Loads the entry's sheets and copies the entry into the player.
void ApplyModel(TModelRecord& e, Tplayer& p) {
  // Must come first, since it fills the texture ids copied below.
  LoadModelTextures(e.ModelDir.View(), e.Skin.View());
  p.walktex = e.WalkTex;
  p.dietex = e.DieTex;
  p.crouchtex = e.CrouchTex;
  p.walkpowertex = e.WalkPowerTex;
  p.crouchpowertex = e.CrouchPowerTex;
  p.walkframes = e.walkframes;
  p.dieframes = e.dieframes;
  p.modelsizex = e.modelsizex;
  p.walkstartframe = e.walkstartframe;
  p.framerefreshtime = e.framerefreshtime;
  p.dieframerefreshtime = e.dieframerefreshtime;
  p.diesizey = e.diesizey;
  p.crouchsizex = e.crouchsizex;
  p.crouchsizey = e.crouchsizey;
  p.crouchframes = e.crouchframes;
  p.crouchrefreshtime = e.crouchrefreshtime;
  p.crouchstartframe = e.crouchstartframe;
  p.deathsounds[0] = e.DeathSound1;
  p.deathsounds[1] = e.DeathSound2;
  p.deathsounds[2] = e.DeathSound3;
  p.jumpsound = e.JumpSound;
  p.painsounds[0] = e.Pain100Sound;
  p.painsounds[1] = e.Pain75Sound;
  p.painsounds[2] = e.Pain50Sound;
  p.painsounds[3] = e.Pain25Sound;
  // Restarts the animation, as the old frame number may lie beyond the new model's frames.
  p.animframe = 0;
}

}  // namespace

// Chooses the look in steps: the requested name, then a forced model, then the team skin. Returns
// true if the resulting name is in the table, false if a substitute had to be sought.
bool AssignPlayerModel(Tplayer& p) {
  ModelState& ms = ModelTable();
  const GameVars& v = Vars();
  std::string red = "+red", blue = "+blue";
  if (v.cg_swapskins == 1) std::swap(red, blue);
  const std::string requested = LowerCase(p.model.View());
  p.model = requested;
  std::string model = requested;
  const bool team_game = IsTeamGame();

  // Forced models for players not steered here.
  if (!Match().DemoPlaying && (p.control == 2 || p.remote == 1)) {
    const uint8_t local_team = SoundToFrame().LocalPlayerTeam();
    if (!v.enemymodel.Empty()) {
      // Without teams every such player gets enemymodel; in a team game only those of the other
      // side, team 2 excluded.
      if (!team_game || (p.team != local_team && p.team != 2)) model = v.enemymodel.Str();
    }
    if (!v.teammodel.Empty() && team_game && p.team == local_team && p.team != 2) model = v.teammodel.Str();
  }

  // Team skins.
  if (team_game) {
    // Only the model part survives in a team game: "dovav+default" on team 1 becomes "dovav+red",
    // or "dovav+blue" with cg_swapskins at 1.
    const std::string suffix = p.team == 1 ? red : p.team == 0 ? blue : std::string("+default");
    const std::string candidate = ModelName(model) + suffix;
    if (ModelExists(candidate)) {
      model = candidate;
    } else {
      ConsolePrint("cant find teamskin (" + candidate + ")");
      // Not checked here; if this skin is absent too, FindModel below fails and the fallback takes
      // over.
      model = "dovav" + suffix;
    }
  }

  const int found = FindModel(model);
  if (found >= 0) {
    TModelRecord& e = ms.Models[found];
    p.model = ModelEntryName(e);
    ApplyModel(e, p);
    // The player keeps the requested name even while drawn with a forced model or team skin, so a
    // later call starts again from that choice. A request not in the table is replaced by the name
    // of the entry shown.
    if (const int req = FindModel(requested); req >= 0) {
      p.model = requested;
      LoadModelTextures(ms.Models[req].ModelDir.View(), ms.Models[req].Skin.View());
    }
    return true;
  }

  ConsolePrint("invalid model+skin name (" + model + ")");
  // The requested model's default skin is tried before "dovav+default". The player's model name is
  // not changed to the substitute's, and with an empty table the player's look stays as it was.
  int fallback = FindModel(ModelName(requested) + "+default");
  if (fallback < 0) fallback = FindModel("dovav+default");
  if (fallback < 0 && ms.ModelCount > 0) fallback = Random(ms.ModelCount - 1);
  if (fallback >= 0) {
    ApplyModel(ms.Models[fallback], p);
    p.crouch = 0;
  }
  return false;
}

void ReloadPlayerModels() {
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot)) AssignPlayerModel(*p);
}

void RestoreAndReloadModels() {
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (!p) continue;
    // A saved name no longer in the table is passed over, and the current model is assigned again
    // instead.
    if (ModelExists(p->savedmodel.View())) p->model = p->savedmodel.View();
    AssignPlayerModel(*p);
  }
}

// Clears every record, not just the first ModelCount. The sound ids go too, so a LoadModels after
// this has none to keep.
void ResetModels() {
  ModelState& ms = ModelTable();
  for (TModelRecord& e : ms.Models) e = TModelRecord{};
  ms.ModelCount = 0;
  ms.ModelsDir.clear();
}

}  // namespace vrl
