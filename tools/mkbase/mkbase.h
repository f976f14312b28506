// The base data builder: everything under basevrl/ is made here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mkbase {

struct FontSpec {
  const char* file;  // under system/
  const char* face;  // DejaVu file
  int pixels;        // rasterising size
  int max_height;    // the row step its text must fit
};
const std::vector<FontSpec>& FontSpecs();
std::vector<uint8_t> BuildFont(const FontSpec& font);

// Sound samples: file name (as the game names it) and WAV bytes.
struct NamedFile {
  std::string name;
  std::vector<uint8_t> data;
};
// The fixed sounds: one file per row of the sound table, named as there.
std::vector<NamedFile> BuildSounds();
std::vector<NamedFile> BuildModelSounds(int voice);
// 16-bit mono PCM at `rate`.
std::vector<uint8_t> Wav16(const std::vector<float>& samples, int rate);
// The same samples in the format the game's mixer plays (16-bit stereo at
// its rate), so that loading them converts nothing.
std::vector<uint8_t> MixerWav(const std::vector<float>& samples, int rate);

// Player models: files relative to models/.
std::vector<NamedFile> BuildModels();

// Maps: files relative to maps/ (empty while no map writer is present).
std::vector<NamedFile> BuildMaps();

// music/vorlane.mid.
std::vector<uint8_t> BuildMidi();

// MP3 tracks for music/ (file name and bytes), encoded by the lame program;
// empty (with a note on stderr) when it is missing or fails.
std::vector<NamedFile> BuildMp3Tracks();

// Runs a program found on PATH with a fixed argument list (no shell) and
// waits for it; true when it ran and exited with status 0.
bool RunProgram(const std::vector<std::string>& args);
// A new empty file under /tmp named from `prefix`; "" on failure.
std::string TempFilePath(const char* prefix);

// help/vrl_help.htm: the game's help page with its "Console Commands"
// section made from the console's tables.
std::string BuildGameHelp();
// help/sample_brickpalette.bmp: a 256 x 256 palette picture the map
// editor's palette dialog accepts (128 tiles of 32 x 16).
std::vector<uint8_t> BuildSamplePalette();

// Writes the whole tree; false on any write failure.
bool WriteBase(const std::string& dir);

}  // namespace mkbase
