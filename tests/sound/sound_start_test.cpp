// The sound step of the start-up and the loading of the fixed sounds:
// silent modes, a sound library that cannot start, load order, game
// directory files, and the real SDL2_mixer library on the dummy driver.
#include <cstdlib>

#include "game/protocol/sounds.h"
#include "tests/sound/sound_fixture.h"

namespace vrltest {
namespace {

class SoundStartTest : public SoundTest {
 protected:
  void WriteAllSounds(const std::string& folder, bool real_wav) {
    const std::string wav = real_wav ? MakeWav(30) : std::string("x");
    for (int id = 1; id <= vrl::kFixedSoundCount; ++id) WriteFile(folder + "/" + vrl::SoundFileName(id), wav);
  }
  vrl::SoundStartOptions Options(const std::string& soundtype = "2") {
    vrl::SoundStartOptions o;
    o.base_dir = dir_.Path();
    o.soundtype = soundtype;
    return o;
  }
};

TEST_F(SoundStartTest, SwitchedOffMakesNoLibraryCall) {
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    WindowLines().clear();
    vrl::SoundStartOptions o = Options(variant == 0 ? "0" : "1");
    o.nosound_switch = variant == 1;
    vrl::StartSound(o);
    EXPECT_EQ(vrl::Sound().SoundEnabled, 0);
    EXPECT_EQ(fake_->init_calls, 0);
    EXPECT_TRUE(fake_->loaded.empty());
    EXPECT_TRUE(WindowLine("Sound disabled."));
    EXPECT_FALSE(WindowLine("Loading sounds..."));
  }
}

TEST_F(SoundStartTest, LibraryFailureRunsSilent) {
  WriteAllSounds("sound", false);
  fake_->init_ok = false;
  vrl::StartSound(Options());
  EXPECT_EQ(vrl::Sound().SoundEnabled, 0);
  EXPECT_TRUE(PrintedLine("Error initializing sound: no audio device"));
  EXPECT_TRUE(WindowLine("Loading sounds..."));
  vrl::WorldToSound().PlaySoundAt = vrl::SoundPlayAt;
  vrl::PlaySoundAt(vrl::SND_FIGHT, 0, 0);
  EXPECT_TRUE(fake_->plays.empty());
}

// Installed as the program's wiring does, the world's PlaySoundAt reaches
// the sound library.
TEST_F(SoundStartTest, WorldsPlaySoundAtReachesTheLibrary) {
  vrl::WorldToSound().PlaySoundAt = vrl::SoundPlayAt;
  vrl::Sound().SoundEnabled = 1;
  vrl::Sound().Samples[vrl::SND_VOTE] = 3;
  vrl::PlaySoundAt(vrl::SND_VOTE, 0, 0);
  ASSERT_EQ(fake_->plays.size(), 1u);
  EXPECT_EQ(fake_->plays[0].handle, 3);
}

TEST_F(SoundStartTest, SampleModeFollowsSoundType) {
  WriteAllSounds("sound", false);
  vrl::StartSound(Options("1"));
  EXPECT_EQ(vrl::Sound().SampleMode, vrl::kSampleModeSoftware);
  EXPECT_EQ(vrl::Sound().SoundEnabled, 1);
  vrl::StartSound(Options("2"));
  EXPECT_EQ(vrl::Sound().SampleMode, vrl::kSampleModeHardware);
}

TEST_F(SoundStartTest, NoSoundFolderDisablesSound) {
  vrl::StartSound(Options());
  EXPECT_EQ(vrl::Sound().SoundEnabled, 0);
  EXPECT_TRUE(PrintedLine("^1No sounds found. Sound disabled."));
  EXPECT_TRUE(fake_->loaded.empty());
}

TEST_F(SoundStartTest, LoadOrderCaseAndMissingFiles) {
  // Files written in other letter cases are found; one file is missing.
  for (int id = 1; id <= vrl::kFixedSoundCount; ++id) {
    std::string name = vrl::SoundFileName(id);
    if (id == vrl::SND_RAIL) continue;
    for (char& ch : name) ch = static_cast<char>(id % 2 ? std::toupper(ch) : std::tolower(ch));
    WriteFile("Sound/" + name);
  }
  vrl::StartSound(Options());
  const vrl::SoundState& st = vrl::Sound();
  EXPECT_EQ(st.SampleCount, vrl::kFixedSoundCount);
  ASSERT_EQ(fake_->loaded.size(), 71u);
  // The table's order from 1_min to noammo, then plasma to gauntl_a, then
  // one, then takenlead to vote (rail is missing, so its handle is 0).
  EXPECT_EQ(st.Samples[vrl::SND_1_MIN], 1);
  EXPECT_EQ(st.Samples[vrl::SND_NOAMMO], 40);
  EXPECT_EQ(st.Samples[vrl::SND_PLASMA], 41);
  EXPECT_EQ(st.Samples[vrl::SND_RAIL], 0);
  EXPECT_EQ(st.Samples[vrl::SND_GAUNTL_A], 58);
  EXPECT_EQ(st.Samples[vrl::SND_ONE], 59);
  EXPECT_EQ(st.Samples[vrl::SND_TAKENLEAD], 60);
  EXPECT_EQ(st.Samples[vrl::SND_VOTE], 71);
  EXPECT_NE(fake_->loaded[58].find("ONE.WAV"), std::string::npos);
}

TEST_F(SoundStartTest, GameDirectoryFileWins) {
  WriteAllSounds("sound", false);
  TempDir game;
  std::filesystem::create_directories(game / "sound");
  ASSERT_TRUE(vrl::WriteWholeFile(game / "sound/rocket.wav", "x"));
  vrl::SoundStartOptions o = Options();
  o.game_dir = game.Path();
  vrl::StartSound(o);
  const int32_t h = vrl::Sound().Samples[vrl::SND_ROCKET];
  ASSERT_GT(h, 0);
  EXPECT_EQ(fake_->loaded[static_cast<size_t>(h) - 1], game / "sound/rocket.wav");
  EXPECT_EQ(fake_->loaded[0], dir_ / "sound/1_min.wav");
}

// The real library: the dummy audio driver plays, a missing driver runs
// silent with the library's own error text.
TEST_F(SoundStartTest, SdlMixerOnDummyDriverAndWithoutDevice) {
  WriteAllSounds("sound", true);
  vrl::SetSoundBackend(nullptr);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  vrl::StartSound(Options());
  ASSERT_EQ(vrl::Sound().SoundEnabled, 1);
  for (int id = 1; id <= vrl::kFixedSoundCount; ++id) EXPECT_GT(vrl::Sound().Samples[id], 0) << id;
  ASSERT_NE(vrl::Backend(), nullptr);
  const int channel = vrl::Backend()->PlaySample(vrl::Sound().Samples[vrl::SND_EXPL]);
  EXPECT_GE(channel, 0);
  vrl::Backend()->SetChannelPan(channel, 255);
  vrl::Backend()->SetChannelVolume(channel, 250);
  vrl::WorldToSound().PlaySoundAt = vrl::SoundPlayAt;
  vrl::PlaySoundAt(vrl::SND_FIGHT, 0, 0);
  vrl::ShutdownSound();
  EXPECT_EQ(vrl::Sound().SoundEnabled, 0);

  vrl::ResetSound();
  vrl::ClearConsoleHistory();
  setenv("SDL_AUDIODRIVER", "no_such_audio_driver", 1);
  vrl::StartSound(Options());
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(vrl::Sound().SoundEnabled, 0);
  bool error_line = false;
  for (const std::string& line : Printed()) error_line |= line.rfind("Error initializing sound: ", 0) == 0;
  EXPECT_TRUE(error_line);
  // Loads after a failed start give no handles and playing does nothing.
  EXPECT_EQ(vrl::Sound().Samples[vrl::SND_FIGHT], 0);
  vrl::PlaySoundAt(vrl::SND_FIGHT, 0, 0);
  vrl::ShutdownSound();
}

}  // namespace
}  // namespace vrltest
