// The game's reading of vrlsetup.ini: the bytes are the file; the values the
// start-up takes from it stay within what the start-up can use.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/ini_file.h"
#include "fuzz/fuzz_seeds.h"
#include "game/app/setup_ini.h"

// Seeds are one text built through IniFile and two handwritten ones with changed letter case, a
// repeated key, an empty value or no final newline. The target parses the input, reads the
// start-up values from it and aborts when one breaks its limits. The parsed file is local, so no
// input affects the next.
extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](const std::string& text) { seeds.emplace_back(text.begin(), text.end()); };
  vrl::IniFile ini;
  ini.WriteString("video", "r_mode", "2");
  ini.WriteString("video", "fullscreen", "0");
  ini.WriteString("video", "bitdepth", "16");
  ini.WriteString("video", "vsync", "1");
  ini.WriteString("video", "stretch", "1");
  ini.WriteString("video", "nogamma", "1");
  ini.WriteString("sound", "soundtype", "1");
  ini.WriteString("orbana", "address", "lobby.example.org");
  ini.WriteString("orbana", "port", "$2713");
  // Writes IP0 to IP5, so this seed fills the history to the six entries the target allows.
  for (int n = 0; n < 6; ++n)
    ini.WriteString("DirectConnectHistory", "IP" + std::to_string(n), "10.0.0." + std::to_string(n));
  add(ini.ToText());
  add("[VIDEO]\r\nR_MODE = 3\r\n[orbana]\r\nport=\r\nport=99999999999\r\n[DirectConnectHistory]\r\nIP5=x\r\n");
  add("[video]\nr_mode=4");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vrl::IniFile ini;
  ini.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  const vrl::SetupIniValues v = vrl::ReadSetupIniValues(ini);
  // Width and height are checked as pairs: 800 by 480 aborts, although each number is allowed in
  // another pair.
  const bool mode_ok = (v.width == 640 && v.height == 480) || (v.width == 800 && v.height == 600) ||
                       (v.width == 1024 && v.height == 768);
  if (!mode_ok || v.connect_history.size() > 6) std::abort();
  for (const auto& ip : v.connect_history)
    if (ip.empty()) std::abort();
  // Without a port from the file, the value must still be the default 10002.
  if (!v.has_lobby_port && v.lobby_port != 10002) std::abort();
  return 0;
}
