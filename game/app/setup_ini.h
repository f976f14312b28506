// The values the game takes from vrlsetup.ini (written by the settings
// program), read once at start-up. Values are compared as the text they
// are; anything else keeps the default.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vrl {

class IniFile;

struct SetupIniValues {
  std::string bitdepth;                      // video.bitdepth ("16": low bit depth)
  int width = 640, height = 480;             // video.r_mode
  std::string lobby_address;                 // orbana.address; empty keeps the built-in one
  bool has_lobby_port = false;               // orbana.port is there and not empty
  int32_t lobby_port = 10002;                // orbana.port
  bool nogamma = false;                      // video.nogamma == "1"
  std::vector<std::string> connect_history;  // DirectConnectHistory.IP0..IP5, the non-empty ones
  bool windowed = false;                     // video.fullscreen == "0"
  bool vsync = false;                        // video.vsync == "1"
  bool stretch = false;                      // video.stretch == "1"
  std::string soundtype;                     // sound.soundtype
};

SetupIniValues ReadSetupIniValues(const IniFile& ini);

// The video mode of vrlsetup.ini's r_mode value.
void ModeSize(const std::string& r_mode, int& w, int& h);

}  // namespace vrl
