/*
 * Turns the settings file's text into one plain struct, which start-up then applies to the
 * renderer, lobby, gamma and sound.
 */
#include "game/app/setup_ini.h"

#include "common/ini_file.h"

namespace vrl {

// Matches exact text, so "02" or an empty value gives 640x480; both outputs are set on every path.
void ModeSize(const std::string& r_mode, int& w, int& h) {
  if (r_mode == "2") {
    w = 800;
    h = 600;
  } else if (r_mode == "3") {
    w = 1024;
    h = 768;
  } else {
    w = 640;
    h = 480;
  }
}

SetupIniValues ReadSetupIniValues(const IniFile& ini) {
  SetupIniValues v;
  v.bitdepth = ini.ReadString("video", "bitdepth", "");
  ModeSize(ini.ReadString("video", "r_mode", ""), v.width, v.height);
  v.lobby_address = ini.ReadString("orbana", "address", "");
  // An empty port counts as absent, so ReadSetupFile leaves Net().LobbyPort as it was.
  v.has_lobby_port = ini.HasKey("orbana", "port") && !ini.ReadString("orbana", "port", "").empty();
  if (v.has_lobby_port) v.lobby_port = ini.ReadInteger("orbana", "port", 10002);
  v.nogamma = ini.ReadString("video", "nogamma", "0") == "1";
  for (int n = 0; n < 6; ++n) {
    std::string ip = ini.ReadString("DirectConnectHistory", "IP" + std::to_string(n), "");
    // Empty slots close up: with only IP0 and IP3 filled, IP3 becomes entry 1.
    if (!ip.empty()) v.connect_history.push_back(std::move(ip));
  }
  v.windowed = ini.ReadString("video", "fullscreen", "") == "0";
  v.vsync = ini.ReadString("video", "vsync", "") == "1";
  v.stretch = ini.ReadString("video", "stretch", "") == "1";
  v.soundtype = ini.ReadString("sound", "soundtype", "");
  return v;
}

}  // namespace vrl
