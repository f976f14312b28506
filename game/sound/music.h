// The two music players: the MP3 player fed from the play list
// music/mp3list.dat (console messages "vrlamp ..."), which also plays a
// demo's audio comment, and the MIDI player for the .mid files of the music
// folder. Both pick tracks at random without repetition until their list is
// used up. The sound library has one music slot, so starting one player
// stops the other.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_encoding.h"

namespace vrl {

struct MusicState {
  std::vector<std::string> Mp3List;     // play list lines not yet played
  uint8_t MusicPlaying = 0;             // a stream plays
  uint8_t MusicCheckCounter = 0;        // frames since the last end-of-track test
  uint8_t DemoCommentPlaying = 0;       // the stream is a demo's audio comment
  uint8_t MusicAutoPlay = 0;            // mp3play was asked for during start-up
  uint8_t StreamOpen = 0;               // a stream is open (kept until the next replaces it)
  std::vector<std::string> MidiList;    // .mid names not yet played
  uint8_t MidiEnabled = 0;              // the MIDI player is on
  std::string MidiName;                 // the file started last
  uint8_t MidiSkipAsked = 0;            // midinext stopped it: its end is no failure
  std::vector<std::string> MidiFolder;  // the .mid names of the last folder scan
  std::vector<std::string> MidiFailed;  // names not played since the last file that played
};

MusicState& Music();

// Limits of the play list file: a larger file reads as empty; longer lines
// and lines past the count are ignored.
constexpr size_t kMusicListMaxBytes = 1u << 20;
constexpr size_t kMusicListMaxLines = 4096;
constexpr size_t kMusicListMaxLineLength = 1024;

// The play list's entries: one path per line, CR LF or LF, blanks around a
// line trimmed; empty lines and lines holding control characters are not
// entries. Of a file's bytes, or of its text once decoded.
std::vector<std::string> ParseMusicList(std::string_view bytes);
std::vector<std::string> ParseMusicList(const DecodedText& list);

// The file a play list line names: an absolute path as it is, a relative
// one (either slash, any case) inside the base directory. Empty when a
// relative line leaves the base directory.
std::string ResolveMusicPath(const std::string& line);

void MusicPlayNext();  // mp3play, mp3next
void MusicStop();      // mp3stop
void MusicReset();     // mp3reset

// The per-frame step of the frame loop: the end-of-track test of the MP3
// player (every 51st frame) and the MIDI player's end notice.
void MusicFrame();

// A MIDI file whose end notice comes sooner than this after its start was
// not played: the synthesizer opened it but found nothing it could play.
// The shortest real tune, a single note, lasts seconds, as the synthesizer
// lets it ring out; a file it cannot read ends within a few milliseconds.
constexpr uint32_t kMidiShortestPlayMs = 1000;

// Plays a random file of the MIDI list; keep_list false scans the music
// folder first. A file that cannot be started is named on the console and
// the next one is tried, until one starts or every file of the folder has
// failed since the last one that played: the player then says so and
// stops as midistop does.
void PlayRandomMidi(bool keep_list);
// The MIDI player's step of MusicFrame: its end notice starts the next file.
// A file that ended sooner than kMidiShortestPlayMs after its start, without
// midinext, failed like one that could not be started.
void MidiFrame();
void MidiPlayCommand();  // midiplay
void MidiNextCommand();  // midinext
void MidiStopCommand();  // midistop

// A demo's audio comment: the play list is emptied and the file plays as
// the music stream; its end stops the music instead of starting a track.
bool StartDemoComment(const std::string& path);

// Shutdown: the stream is stopped and closed, the MIDI player stopped.
void ShutdownMusic();
void ResetMusic();  // tests

}  // namespace vrl
