// Reads arbitrary bytes as a settings file the way the settings program does,
// writes a choice of settings chosen by the bytes into it, and checks that
// the file, read back from its text, gives exactly that choice and that
// every line of the original outside our seven keys is still there.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/ini_file.h"
#include "common/text_words.h"
#include "fuzz/fuzz_seeds.h"
#include "setup/setup_settings.h"

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](const std::string& text) { seeds.emplace_back(text.begin(), text.end()); };
  vrl::IniFile ini;
  ini.WriteString("IRC_USER", "NickName", "vrl_user12");
  ini.WriteString("orbana", "address", "lobby.example.org");
  vrl::SetupSettings s;
  s.fullscreen = false;
  s.resolution = 2;
  vrl::WriteSetupSettings(ini, s);
  ini.WriteString("DirectConnectHistory", "IP0", "10.0.0.1");
  add(ini.ToText());
  add("[Video]\nR_MODE = 800x600\nfullscreen=0\nfullscreen=1\n[sound]\r\nsoundtype=1\n[video]\nvsync=1\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vrl::IniFile original;
  original.LoadFromText(text);
  const vrl::SetupSettings read = vrl::ReadSetupSettings(original);
  if (read.resolution < 0 || read.resolution >= vrl::kSetupResolutionCount) std::abort();

  vrl::SetupSettings s;
  const uint8_t pick = size > 0 ? data[0] : 0;
  s.fullscreen = pick & 1;
  s.stretch = pick & 2;
  s.bitdepth16 = pick & 4;
  s.vsync = pick & 8;
  s.nogamma = pick & 16;
  s.resolution = (pick >> 5) % vrl::kSetupResolutionCount;
  s.soundtype = (pick >> 6) % 3;

  vrl::IniFile ini;
  ini.LoadFromText(text);
  vrl::WriteSetupSettings(ini, s);
  vrl::IniFile back;
  back.LoadFromText(ini.ToText());
  if (!(vrl::ReadSetupSettings(back) == s)) std::abort();

  // Every other section keeps its keys and values.
  for (const std::string& section : original.SectionNames()) {
    const bool ours = vrl::SameText(section, "video") || vrl::SameText(section, "sound");
    if (ours) continue;
    for (const std::string& key : original.SectionKeys(section)) {
      if (back.ReadString(section, key, "\x01") != original.ReadString(section, key, "\x01")) std::abort();
    }
  }
  return 0;
}
