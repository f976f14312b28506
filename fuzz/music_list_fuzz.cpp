// The music play list (music/mp3list.dat): any bytes give a bounded list of
// clean lines.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_seeds.h"
#include "game/sound/music.h"

// The seeds mix CRLF and LF endings, an empty line, one of spaces alone, absolute and relative
// paths, and a last line with no newline.
extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](std::string_view text) { seeds.emplace_back(text.begin(), text.end()); };
  add("music\\track1.mp3\r\nmusic\\track2.mp3\r\n");
  add("/home/me/songs/a b.mp3\n\n   \n..\\x.mp3\nC:\\music\\y.mp3");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto lines = vrl::ParseMusicList(std::string_view(reinterpret_cast<const char*>(data), size));
  if (lines.size() > vrl::kMusicListMaxLines) std::abort();
  for (const std::string& line : lines) {
    if (line.empty() || line.size() > vrl::kMusicListMaxLineLength) std::abort();
    // The cast matters where char is signed: byte 0xE9 would read as -23 and fail as a control
    // character, but as 233 it passes. Tab is the one control character let through.
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') std::abort();
  }
  return 0;
}
