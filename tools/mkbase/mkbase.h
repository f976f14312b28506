// The base data builder: everything under basevrl/ is made here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mkbase {

struct FontSpec {
  const char* file;      // under system/
  const char* face;      // DejaVu file
  int pixels;            // rasterising size
  int max_height;        // the row step its text must fit
};
const std::vector<FontSpec>& FontSpecs();
std::vector<uint8_t> BuildFont(const FontSpec& spec);

// Sound samples: file name (as the game names it) and WAV bytes.
struct NamedFile {
  std::string name;
  std::vector<uint8_t> data;
};
std::vector<NamedFile> BuildSounds();
std::vector<NamedFile> BuildModelSounds(int voice);
std::vector<uint8_t> Wav16(const std::vector<float>& samples, int rate);

// Player models: files relative to models/.
std::vector<NamedFile> BuildModels();

// Maps: files relative to maps/ (empty while no map writer is present).
std::vector<NamedFile> BuildMaps();

// music/vorlane.mid.
std::vector<uint8_t> BuildMidi();

// Writes the whole tree; false on any write failure.
bool WriteBase(const std::string& dir);

}  // namespace mkbase
