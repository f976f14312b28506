// The MP3 player (play list, play, next, stop, reset, end of track, demo
// audio comment), the MIDI player, and the play list parser.
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "tests/sound/sound_fixture.h"

namespace vrltest {
namespace {

class MusicTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    vrl::Sound().SoundEnabled = 1;
  }
  // Starts SDL2_mixer on the dummy audio driver with a one-file sound folder.
  void StartRealSound() {
    WriteFile("sound/1_min.wav", MakeWav(20));
    vrl::SetSoundBackend(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vrl::SoundStartOptions o;
    o.base_dir = dir_.Path();
    vrl::StartSound(o);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(vrl::Sound().SoundEnabled, 1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) vrl::MusicFrame();
  }
};

TEST(MusicListParse, HostileLines) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty", "", {}},
      {"blank lines only", "\r\n\n   \r\n\t\n", {}},
      {"CR LF and blanks trimmed", "  a.mp3 \r\nmusic\\b.mp3\r\n", {"a.mp3", "music\\b.mp3"}},
      {"no final newline", "a.mp3\nb.mp3", {"a.mp3", "b.mp3"}},
      {"inner blanks kept", "my song.mp3\n", {"my song.mp3"}},
      {"control characters refused", std::string("a\0b.mp3\nc\x1b.mp3\nok.mp3\n", 22), {"ok.mp3"}},
      {"over-long line refused", std::string(2000, 'x') + "\nok.mp3", {"ok.mp3"}},
      {"byte-order mark before the first line",
       "\xEF\xBB\xBF"
       "a.mp3\r\nb.mp3",
       {"a.mp3", "b.mp3"}},
      {"only a byte-order mark", "\xEF\xBB\xBF", {}},
      {"UTF-16 little endian", std::string("\xFF\xFEs\0\xF6\0.\0m\0p\0\x33\0\r\0\n\0b\0", 20), {"s\xF6.mp3", "b"}},
      {"UTF-16 big endian", std::string("\xFE\xFF\0s\0\xF6\0.\0m\0p\0\x33\0\r\0\n\0b", 20), {"s\xF6.mp3", "b"}},
      {"a file saved with its byte-order mark again",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "a.mp3\r\nb.mp3",
       {"a.mp3", "b.mp3"}},
      {"UTF-16 with U+FEFF after its mark", std::string("\xFF\xFE\xFF\xFEs\0.\0m\0p\0\x33\0", 14), {"s.mp3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vrl::ParseMusicList(c.text), c.lines);
  }
  // The line count is bounded.
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "t.mp3\n";
  EXPECT_EQ(vrl::ParseMusicList(many).size(), vrl::kMusicListMaxLines);
}

TEST_F(MusicTest, MissingAndEmptyList) {
  vrl::MusicPlayNext();
  EXPECT_TRUE(PrintedLine("file mp3list.dat not found in the basevrl\\music\\"));
  WriteFile("music/mp3list.dat", "\r\n  \r\n");
  vrl::ClearConsoleHistory();
  vrl::MusicPlayNext();
  EXPECT_TRUE(PrintedLine("file mp3list.dat is empty"));
  EXPECT_EQ(vrl::Music().MusicPlaying, 0);
  EXPECT_TRUE(fake_->streams_opened.empty());
  // Reset tells the same.
  vrl::ClearConsoleHistory();
  vrl::MusicReset();
  EXPECT_TRUE(PrintedLine("file mp3list.dat is empty"));
  std::filesystem::remove(dir_ / "music/mp3list.dat");
  vrl::MusicReset();
  EXPECT_TRUE(PrintedLine("file mp3list.dat not found in the basevrl\\music\\"));
}

TEST_F(MusicTest, DuringStartUpOnlyRemembered) {
  WriteFile("music/mp3list.dat", "a.mp3\n");
  WriteFile("a.mp3");
  started_ = false;
  vrl::MusicPlayNext();
  EXPECT_EQ(vrl::Music().MusicAutoPlay, 1);
  EXPECT_TRUE(fake_->streams_opened.empty());
  EXPECT_TRUE(Printed().empty());
}

TEST_F(MusicTest, SoundOffPlaysNothing) {
  WriteFile("music/mp3list.dat", "a.mp3\n");
  WriteFile("music/one.mid");
  vrl::Sound().SoundEnabled = 0;
  vrl::MusicPlayNext();
  vrl::MusicStop();
  vrl::MusicReset();
  vrl::MidiPlayCommand();
  vrl::MusicFrame();
  EXPECT_TRUE(Printed().empty());
  EXPECT_TRUE(fake_->streams_opened.empty());
  EXPECT_TRUE(fake_->midis.empty());
}

TEST_F(MusicTest, OneLineListPlaysRemovesAndReloads) {
  // Relative lines resolve inside the base directory, with '\' and any case.
  WriteFile("music/mp3list.dat", "MUSIC\\Track One.MP3\r\n");
  WriteFile("music/track one.mp3");
  vrl::Vars().mp3volume = 40;
  vrl::MusicPlayNext();
  EXPECT_TRUE(PrintedLine("vrlamp - ^5playing ^7[^3track one.mp3^7]"));
  ASSERT_EQ(fake_->streams_opened.size(), 1u);
  EXPECT_EQ(fake_->streams_opened[0], dir_ / "music/track one.mp3");
  EXPECT_EQ(fake_->stream_volume, 100);
  EXPECT_EQ(vrl::Music().MusicPlaying, 1);
  EXPECT_TRUE(vrl::Music().Mp3List.empty());
  // The next request reloads the file and plays the track again.
  vrl::MusicPlayNext();
  EXPECT_EQ(fake_->streams_opened.size(), 2u);
  EXPECT_EQ(vrl::Music().MusicPlaying, 1);
  vrl::MusicStop();
  EXPECT_TRUE(PrintedLine("vrlamp - ^5stopped"));
  EXPECT_FALSE(fake_->stream_playing);
  EXPECT_EQ(vrl::Music().MusicPlaying, 0);
}

TEST_F(MusicTest, BadLinesReportAndStay) {
  const struct {
    const char* line;
    std::string reason;
  } cases[] = {
      {"nosuch.mp3", "cannot open " + (dir_ / "nosuch.mp3")},
      {"..\\outside.mp3", "not inside the base directory"},
      {"music/../../x.mp3", "not inside the base directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    vrl::ResetMusic();
    vrl::ClearConsoleHistory();
    WriteFile("music/mp3list.dat", std::string(c.line) + "\n");
    vrl::MusicPlayNext();
    EXPECT_TRUE(PrintedLine("vrlamp: error playing " + std::string(c.line) + " (" + c.reason + ")"));
    EXPECT_EQ(vrl::Music().MusicPlaying, 0);
    // The line stays in the list and may be picked again.
    EXPECT_EQ(vrl::Music().Mp3List, std::vector<std::string>{c.line});
  }
  EXPECT_TRUE(fake_->streams_opened.empty());
}

TEST_F(MusicTest, AbsoluteLineOpensAsGiven) {
  TempDir elsewhere;
  ASSERT_TRUE(vrl::WriteWholeFile(elsewhere / "song.mp3", "x"));
  WriteFile("music/mp3list.dat", elsewhere / "song.mp3");
  vrl::MusicPlayNext();
  ASSERT_EQ(fake_->streams_opened.size(), 1u);
  EXPECT_EQ(fake_->streams_opened[0], elsewhere / "song.mp3");
}

TEST_F(MusicTest, EndOfTrackTestEvery51Frames) {
  WriteFile("music/mp3list.dat", "a.mp3\nb.mp3\n");
  WriteFile("a.mp3");
  WriteFile("b.mp3");
  vrl::MusicPlayNext();
  ASSERT_EQ(fake_->streams_opened.size(), 1u);
  // Still playing: tested on the 51st frame, nothing happens.
  Frames(51);
  EXPECT_EQ(fake_->streams_opened.size(), 1u);
  EXPECT_EQ(vrl::Music().MusicCheckCounter, 0);
  // Position equal to the length: the track has ended, but only the next
  // test (51 frames later) sees it.
  fake_->stream_time = fake_->stream_length;
  Frames(50);
  EXPECT_EQ(fake_->streams_opened.size(), 1u);
  Frames(1);
  ASSERT_EQ(fake_->streams_opened.size(), 2u);
  EXPECT_NE(fake_->streams_opened[0], fake_->streams_opened[1]);
  // Position 0 (stopped by the library): next again, from a reloaded list.
  fake_->stream_playing = false;
  Frames(51);
  EXPECT_EQ(fake_->streams_opened.size(), 3u);
  // Nothing is tested while no music plays.
  vrl::MusicStop();
  Frames(200);
  EXPECT_EQ(fake_->streams_opened.size(), 3u);
}

TEST_F(MusicTest, FailedNextLeavesNothingPlaying) {
  WriteFile("music/mp3list.dat", "a.mp3\n");
  WriteFile("a.mp3");
  vrl::MusicPlayNext();
  ASSERT_EQ(vrl::Music().MusicPlaying, 1);
  std::filesystem::remove(dir_ / "music/mp3list.dat");
  vrl::ClearConsoleHistory();
  vrl::MusicPlayNext();
  EXPECT_FALSE(fake_->stream_playing);
  EXPECT_EQ(vrl::Music().MusicPlaying, 0);
  // The end-of-track test does not ask again and again.
  Frames(500);
  EXPECT_EQ(Printed(), std::vector<std::string>{"file mp3list.dat not found in the basevrl\\music\\"});
}

TEST_F(MusicTest, DemoCommentEndStopsInsteadOfNext) {
  WriteFile("music/mp3list.dat", "a.mp3\n");
  WriteFile("a.mp3");
  WriteFile("demos/match.mp3");
  ASSERT_TRUE(vrl::StartDemoComment(dir_ / "demos/match.mp3"));
  EXPECT_EQ(vrl::Music().DemoCommentPlaying, 1);
  EXPECT_EQ(vrl::Music().MusicPlaying, 1);
  fake_->stream_playing = false;
  Frames(51);
  EXPECT_TRUE(PrintedLine("vrlamp - ^5stopped"));
  EXPECT_EQ(vrl::Music().MusicPlaying, 0);
  EXPECT_EQ(fake_->streams_opened.size(), 1u);
  // mp3play after a comment resets the player and plays the list.
  vrl::MusicPlayNext();
  EXPECT_EQ(vrl::Music().DemoCommentPlaying, 0);
  EXPECT_TRUE(PrintedLine("vrlamp - ^5reset"));
  EXPECT_EQ(fake_->streams_opened.back(), dir_ / "a.mp3");
}

TEST_F(MusicTest, MidiPlayerWalksTheFolder) {
  // No MIDI file: nothing is played or printed.
  vrl::MidiPlayCommand();
  EXPECT_EQ(vrl::Music().MidiEnabled, 1);
  EXPECT_TRUE(fake_->midis.empty());
  EXPECT_TRUE(Printed().empty());
  vrl::MidiStopCommand();

  WriteFile("music/one.mid");
  WriteFile("music/two.MID");
  WriteFile("music/notes.txt");
  vrl::MidiPlayCommand();
  ASSERT_EQ(fake_->midis.size(), 1u);
  const std::string first = fake_->midis[0].substr(fake_->midis[0].rfind('/') + 1);
  EXPECT_TRUE(PrintedLine("Playing midi \"^3" + first + "^7\""));
  // midiplay while on does nothing.
  vrl::MidiPlayCommand();
  EXPECT_EQ(fake_->midis.size(), 1u);
  // midinext stops the file; the end notice (collected by the frame step)
  // plays the other one, then the folder is scanned again.
  vrl::MidiNextCommand();
  vrl::MusicFrame();
  ASSERT_EQ(fake_->midis.size(), 2u);
  EXPECT_NE(fake_->midis[0], fake_->midis[1]);
  vrl::MidiNextCommand();
  vrl::MusicFrame();
  EXPECT_EQ(fake_->midis.size(), 3u);
  // midistop: the notice that follows is ignored.
  vrl::MidiStopCommand();
  vrl::MusicFrame();
  EXPECT_EQ(vrl::Music().MidiEnabled, 0);
  EXPECT_EQ(fake_->midis.size(), 3u);
  vrl::MidiNextCommand();  // off: no effect
  vrl::MusicFrame();
  EXPECT_EQ(fake_->midis.size(), 3u);
}

TEST_F(MusicTest, PlayersShareTheMusicSlot) {
  WriteFile("music/mp3list.dat", "a.mp3\n");
  WriteFile("a.mp3");
  WriteFile("music/one.mid");
  vrl::MusicPlayNext();
  ASSERT_EQ(vrl::Music().MusicPlaying, 1);
  vrl::MidiPlayCommand();
  EXPECT_EQ(vrl::Music().MusicPlaying, 0);
  EXPECT_TRUE(PrintedLine("vrlamp - ^5stopped"));
  EXPECT_EQ(fake_->midis.size(), 1u);
  vrl::MusicPlayNext();
  EXPECT_EQ(vrl::Music().MidiEnabled, 0);
  EXPECT_EQ(vrl::Music().MusicPlaying, 1);
  // The MIDI stop's notice does not start MIDI again.
  vrl::MusicFrame();
  EXPECT_EQ(fake_->midis.size(), 1u);
}

// MIDI files the mixer cannot play, some refused at the start, some ended at
// once: each failure is one line and the next file is tried; when every
// file of the folder has failed since the last one that played, the player
// says so and stops, and only a later midiplay tries again.
TEST_F(MusicTest, MidiFilesThatCannotBePlayedAreNotStartedAgainAndAgain) {
  enum Kind { kPlays, kEndsAtOnce, kRefused };
  const struct {
    const char* what;
    std::vector<std::pair<std::string, Kind>> files;
    int playing;  // "Playing midi" lines after up to eight ends; -1: at least two
    int errors;   // failures named; -1: at least one
    bool stopped;
  } cases[] = {
      {"a file that plays plays on", {{"good.mid", kPlays}}, 9, 0, false},
      {"a file refused at the start", {{"bad.mid", kRefused}}, 0, 1, true},
      {"a file that ends at once", {{"riff.mid", kEndsAtOnce}}, 1, 1, true},
      {"one that plays beside one that ends at once", {{"good.mid", kPlays}, {"riff.mid", kEndsAtOnce}}, -1, -1, false},
      {"every file fails", {{"bad.mid", kRefused}, {"riff.mid", kEndsAtOnce}}, 1, 2, true},
  };
  const std::string stop_line = "No midi file of the music folder can be played: midi stopped";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::filesystem::remove_all(dir_ / "music");
    vrl::ClearConsoleHistory();
    std::map<std::string, Kind> kinds;
    for (const auto& [name, kind] : c.files) {
      WriteFile("music/" + name);
      kinds[name] = kind;
      if (kind == kRefused) fake_->midi_refused.push_back(name);
    }
    const auto count = [this](const std::string& prefix) {
      int n = 0;
      for (const std::string& line : Printed()) n += line.rfind(prefix, 0) == 0;
      return n;
    };
    vrl::MidiPlayCommand();
    // Each file that starts ends after the time it plays.
    for (int end = 0; end < 8 && vrl::Music().MidiEnabled && !fake_->midis.empty(); ++end) {
      const std::string& path = fake_->midis.back();
      fake_->midi_end = kinds[path.substr(path.rfind('/') + 1)] == kPlays ? 90000 : 20;
      vrl::MusicFrame();
    }
    const int playing = count("Playing midi ");
    const int errors = count("Error playing midi ");
    if (c.playing >= 0) EXPECT_EQ(playing, c.playing);
    else EXPECT_GE(count("Playing midi \"^3good.mid"), 2);
    if (c.errors >= 0) EXPECT_EQ(errors, c.errors);
    else EXPECT_GE(errors, 1);
    EXPECT_EQ(count(stop_line), c.stopped ? 1 : 0);
    EXPECT_EQ(vrl::Music().MidiEnabled, c.stopped ? 0 : 1);
    // Nothing more happens by itself; midiplay tries the files again.
    fake_->midi_end.reset();
    Frames(100);
    EXPECT_EQ(count("Playing midi ") + count("Error playing midi "), playing + errors);
    vrl::MidiPlayCommand();
    EXPECT_EQ(count("Playing midi ") + count("Error playing midi ") > playing + errors, c.stopped);
  }
  // The lines name the file and the reason.
  EXPECT_TRUE(PrintedLine("Error playing midi \"^3bad.mid^7\" (cannot read bad.mid)"));
  EXPECT_TRUE(PrintedLine("Error playing midi \"^3riff.mid^7\" (it ended at once)"));
}

// midinext stops a file at once; that end is no failure, even for the only
// file of the folder.
TEST_F(MusicTest, MidiNextRightAfterTheStartIsNoFailure) {
  WriteFile("music/one.mid");
  vrl::MidiPlayCommand();
  for (int i = 0; i < 3; ++i) {
    vrl::MidiNextCommand();
    vrl::MusicFrame();
  }
  EXPECT_EQ(fake_->midis.size(), 4u);
  EXPECT_EQ(vrl::Music().MidiEnabled, 1);
  // A file that then ends at once on its own is one.
  fake_->midi_end = 20;
  vrl::MusicFrame();
  EXPECT_EQ(vrl::Music().MidiEnabled, 0);
}

// SDL2_mixer on the dummy driver: the track really plays, its position
// advances, and when it ends the end-of-track test starts the next one.
TEST_F(MusicTest, RealTrackPlaysAndAdvancesOnDummyDriver) {
  WriteFile("music/track1.wav", MakeWav(300, 330));
  WriteFile("music/track2.wav", MakeWav(300, 550));
  WriteFile("music/mp3list.dat", "music\\track1.wav\r\nmusic\\track2.wav\r\n");
  ASSERT_NO_FATAL_FAILURE(StartRealSound());
  vrl::MusicPlayNext();
  ASSERT_EQ(vrl::Music().MusicPlaying, 1);
  vrl::SoundBackend* b = vrl::Backend();
  EXPECT_NEAR(b->StreamLengthMs(), 300, 5);
  const std::string first = vrl::Music().Mp3List.empty() ? "" : vrl::Music().Mp3List[0];
  // Position advances while it plays.
  uint32_t seen = 0;
  for (int i = 0; i < 100 && seen == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    seen = b->StreamTimeMs();
  }
  EXPECT_GT(seen, 0u);
  // Wait for the end; the next test of the frame step starts the other track.
  for (int i = 0; i < 300 && b->StreamTimeMs() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(b->StreamTimeMs(), 0u);
  vrl::ClearConsoleHistory();
  Frames(51);
  EXPECT_EQ(vrl::Music().MusicPlaying, 1);
  EXPECT_TRUE(vrl::Music().Mp3List.empty());
  bool playing_line = false;
  for (const std::string& line : Printed()) playing_line |= line.rfind("vrlamp - ^5playing", 0) == 0;
  EXPECT_TRUE(playing_line);
  EXPECT_NE(first, "");
  vrl::ShutdownSound();
}

// The base data the build makes: the player opens the first track of its
// play list, an MP3 file, and knows its length.
TEST_F(MusicTest, BuiltBaseDataFirstTrackOpensOnDummyDriver) {
  const std::string base = std::string(VRL_BINARY_DIR) + "/basevrl";
  vrl::SetSoundBackend(nullptr);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  vrl::SoundStartOptions o;
  o.base_dir = base;
  vrl::StartSound(o);
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_EQ(vrl::Sound().SoundEnabled, 1);
  std::string list;
  ASSERT_TRUE(vrl::ReadWholeFile(base + "/music/mp3list.dat", list));
  const std::vector<std::string> lines = vrl::ParseMusicList(list);
  ASSERT_FALSE(lines.empty());
  vrl::Vars().mp3volume = 0;
  vrl::MusicPlayNext();
  ASSERT_EQ(vrl::Music().MusicPlaying, 1);
  const std::string name = lines[0].substr(lines[0].find_last_of("/\\") + 1);
  EXPECT_TRUE(PrintedLine("vrlamp - ^5playing ^7[^3" + name + "^7]"));
  // The tracks are loops of well over ten seconds.
  EXPECT_GT(vrl::Backend()->StreamLengthMs(), 10000u);
  vrl::MusicStop();
  vrl::ShutdownSound();
}

// A Standard MIDI File of one short note, built with the byte writer.
std::string MakeMidi() {
  const uint8_t events[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // tempo 500000 us a quarter
                            0x00, 0xC0, 0x00,                          // piano
                            0x00, 0x90, 0x3C, 0x64,                    // note on
                            0x30, 0x80, 0x3C, 0x40,                    // an eighth later: note off
                            0x00, 0xFF, 0x2F, 0x00};                   // end of track
  vrl::ByteWriter w;
  w.Bytes("MThd", 4);
  for (uint8_t b : {0, 0, 0, 6, 0, 0, 0, 1, 0, 96}) w.U8(b);
  w.Bytes("MTrk", 4);
  for (uint8_t b : {0, 0, 0, static_cast<int>(sizeof events)}) w.U8(b);
  w.Bytes(events, sizeof events);
  return std::string(w.Data().begin(), w.Data().end());
}

// MIDI through SDL2_mixer and a General MIDI sound font: the file plays,
// and its end notice reaches the main thread's frame step, which plays the
// next file.
TEST_F(MusicTest, RealMidiEndsAndContinuesOnDummyDriver) {
  WriteFile("music/tune.mid", MakeMidi());
  ASSERT_NO_FATAL_FAILURE(StartRealSound());
  vrl::MidiPlayCommand();
  EXPECT_TRUE(PrintedLine("Playing midi \"^3tune.mid^7\""));
  vrl::ClearConsoleHistory();
  // The tune lasts a quarter of a second; the synthesizer lets the note
  // ring out for a few seconds more, then the notice arrives.
  for (int i = 0; i < 1000 && Printed().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    vrl::MusicFrame();
  }
  EXPECT_TRUE(PrintedLine("Playing midi \"^3tune.mid^7\""));
  vrl::MidiStopCommand();
  vrl::ShutdownSound();
}

}  // namespace
}  // namespace vrltest
