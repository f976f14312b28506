/*
 * Starts the sound library, fills a table of sample handles indexed by sound id, and plays samples
 * with a volume and a stereo pan worked out from their position. StartSound comes first: it stores
 * the folders, opens the backend and loads the samples that SoundPlayAt later looks up. SoundState
 * and the single backend are shared with the music code, which also tests SoundEnabled.
 * ShutdownSound ends the music first, then frees the samples and closes the backend last.
 */
#include "game/sound/sound.h"

#include <algorithm>

#include "common/file_paths.h"
#include "common/game_math.h"
#include "game/platform/stop_signal.h"
#include "game/protocol/sounds.h"
#include "game/sound/models.h"
#include "game/sound/music.h"
#include "game/sound/sound_file_check.h"
#include "game/sound/sound_host.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"

namespace vrl {

namespace {
std::unique_ptr<SoundBackend>& BackendSlot() {
  static std::unique_ptr<SoundBackend> backend;
  return backend;
}

// A sound this far from the centre of the screen (or farther) is not heard.
constexpr double kHearRangeX = 450;
constexpr double kHearRangeY = 350;
}  // namespace

SoundState& Sound() {
  static SoundState state;
  return state;
}

SoundBackend* Backend() { return BackendSlot().get(); }

// The previous backend is destroyed here. Handles in the sample table belong to the backend that
// issued them, so a swap belongs before loading.
void SetSoundBackend(std::unique_ptr<SoundBackend> backend) { BackendSlot() = std::move(backend); }

void StartSound(const SoundStartOptions& options) {
  SoundState& st = Sound();
  st.BaseDir = options.base_dir;
  st.GameDir = options.game_dir;
  st.SoundEnabled = (options.soundtype == "0" || options.nosound_switch) ? 0 : 1;
  if (!st.SoundEnabled) {
    ConsoleWindowLine("Sound disabled.");
    return;
  }
  // A backend installed earlier through SetSoundBackend is kept; the SDL one is created only when
  // there is none.
  if (!Backend()) SetSoundBackend(CreateSdlMixerBackend());
  SoundBackend* b = Backend();
  if (!b->Init(kMixerRate, 64)) {
    ConsolePrint("Error initializing sound: " + b->LastError());
    st.SoundEnabled = 0;
    b->Close();
  }
  st.SampleMode = options.soundtype == "1" ? kSampleModeSoftware : kSampleModeHardware;
  ConsoleWindowLine("Loading sounds...");
  LoadSounds();
  b->SetListener(0, 0, 0);
}

// Gives 0 for a missing backend, a rejected file or a failed load, so 0 in the table means no
// sample.
int32_t LoadSampleFile(const std::string& path) {
  SoundBackend* b = Backend();
  if (!b || !SoundFileUsable(path, kMaxSampleFileBytes)) return 0;
  return b->LoadSample(path, Sound().SampleMode);
}

void LoadSample(int id, const std::string& file) {
  SoundState& st = Sound();
  SoundBackend* b = Backend();
  if (id < 1 || id > kMaxSoundId || !b) return;
  // The game folder takes precedence. A file found there ends the search even if it fails to load:
  // the slot then keeps its old value and the base folder is not tried.
  if (!st.GameDir.empty()) {
    if (auto path = ResolveName(st.GameDir, "sound/" + file)) {
      const int32_t h = LoadSampleFile(*path);
      if (h == 0) ConsolePrint("Error loading souns sample... " + file);
      else st.Samples[id] = h;
      return;
    }
  }
  // Here a missing or unloadable file prints nothing; the slot becomes 0 and the sound stays
  // silent.
  auto path = ResolveName(st.BaseDir, "sound/" + file);
  st.Samples[id] = path ? LoadSampleFile(*path) : 0;
}

void LoadSounds() {
  SoundState& st = Sound();
  const auto folder = ResolveName(st.BaseDir, "sound");
  if (!folder || !DirectoryExists(*folder)) {
    st.SoundEnabled = 0;
    ConsolePrint("^1No sounds found. Sound disabled.");
    return;
  }
  // The sample table loads in id order, except that "one" comes after
  // "gauntl_a", the last of the first sixty.
  for (const SoundRow& row : kSoundTable) {
    if (StopRequested()) break;  // start-up ends; the rest need not load
    // Without this skip the sample would be loaded a second time at its own row.
    if (row.id == SND_ONE) continue;
    LoadSample(row.id, row.file);
    if (row.id == SND_GAUNTL_A) LoadSample(SND_ONE, SoundFileName(SND_ONE));
  }
  st.SampleCount = kFixedSoundCount;
  if (SoundBackend* b = Backend())
    for (int id = 1; id <= kFixedSoundCount; ++id) b->SetSampleMinMaxDistance(st.Samples[id], 0.0f, 1000.0f);
}

int SoundPan(double d) {
  const GameVars& v = Vars();
  // Without stereo every sound is centred (both ears alike).
  if (v.s_stereo != 1) return 127;
  // With s_channelapproach 6 the divisor is 6 / 3 + 3 = 5, so a sound 200 to the right gets 200 /
  // 5 + 127 = 167, and one 200 to the left gets 87.
  const int64_t divisor = v.s_channelapproach / 3 + 3;
  int64_t p = Round(d) / divisor + 127;  // integer division truncates toward zero
  // Clamping before the mirroring keeps the mirrored value within 0..255 as well; 167 becomes 88
  // and the centre 127 becomes 128.
  p = std::clamp<int64_t>(p, 0, 255);
  // Reversed stereo mirrors the pan around the centre.
  if (v.s_reversestereo) p = 255 - p;
  return static_cast<int>(p);
}

void SoundPlayAt(int id, double x, double y) {
  const SoundState& st = Sound();
  const GameVars& v = Vars();
  if (!st.SoundEnabled || v.volume == 0) return;
  int pan;
  const bool one_screen_map = Grid().bricks_x == 20 && Grid().bricks_y == 30;
  // Distance silences a sound only in this branch. In the other one it is heard from anywhere and
  // only its pan depends on x.
  if (!one_screen_map && v.cameratype == 1 && x > 0 && y > 0) {
    if (Player(MatchFlow().FollowedPlayer) == nullptr) return;
    // Position relative to the centre of the screen.
    int view_x = 0, view_y = 0;
    SoundToFrame().GetViewOffset(view_x, view_y);
    const double dx = x + view_x - SoundToFrame().ScreenWidth() / 2;
    const double dy = y + view_y - SoundToFrame().ScreenHeight() / 2;
    // An offset of exactly 450 or 350 still plays.
    if (dx < -kHearRangeX || dx > kHearRangeX || dy < -kHearRangeY || dy > kHearRangeY) return;
    pan = SoundPan(dx);
  } else {
    // x is measured from 320, so a sound there is centred. The position 0, 0 is centred as well
    // instead of being panned far left.
    pan = SoundPan(x - 320);
    if (x == 0 && y == 0) pan = 127;
  }
  if (id < 0 || id > kMaxSoundId) return;
  SoundBackend* b = Backend();
  if (!b) return;
  // The backend picks the channel, so volume and pan can only be set after the sample has started.
  // A negative result, as when all channels are busy, leaves nothing to adjust.
  const int channel = b->PlaySample(st.Samples[id]);
  if (channel < 0) return;
  b->SetChannelVolume(channel, static_cast<int>(v.volume * 2.5));
  b->SetChannelPan(channel, pan);
}

void ShutdownSound() {
  SoundState& st = Sound();
  ShutdownMusic();
  if (SoundBackend* b = Backend()) {
    // The second bound keeps the index inside the table whatever SampleCount says. Cleared slots
    // make a repeated shutdown free nothing twice.
    for (int id = 1; id <= st.SampleCount && id <= kMaxSoundId; ++id) {
      if (st.Samples[id]) b->FreeSample(st.Samples[id]);
      st.Samples[id] = 0;
    }
    b->Close();
  }
  st.SoundEnabled = 0;
}

}  // namespace vrl
