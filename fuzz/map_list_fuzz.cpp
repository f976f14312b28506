// The map rotation list (sv_maplistfile): the bytes are the list file, read
// by the game's own loader from a file held in memory, then maps are drawn
// from it until the rotation stops. Every map drawn is a line of the list
// that may be drawn, and each draw takes it off the list until the list is
// read again.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/console_rings.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/memory_file.h"
#include "game/world/map/map_search.h"
#include "game/world/match/match_start.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"

namespace {
std::vector<std::string>& Picked() {
  static std::vector<std::string> lines;
  return lines;
}
}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](const std::string& text) { seeds.emplace_back(text.begin(), text.end()); };
  add("dm1\r\ndm2\r\nctf1 ctf\r\n");
  add("dm1\n\n/stop\nrestart\ndm2");
  add(std::string(300, '\n') + "late\n");
  add("x");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The list file is a bare name in the folder of this process's open files.
  static vrlfuzz::MemoryFile file(900);
  static const bool rings = (vrlfuzz::FillConsoleRings(), true);
  (void)rings;
  file.Set(data, size);
  // The console's rings are bounded and stay filled: they are not reset.
  vrl::ResetMatchFlow();
  vrl::Vars().sv_mapcycle = 1;
  vrl::Vars().sv_maplistfile = "900";
  vrl::MapSearch().BaseDir = "/proc/self/fd";
  vrl::MapSearch().GameDir.clear();
  vrl::WorldToConsole().ExecuteQuiet = [](const std::string& line) { Picked().push_back(line); };
  // What an input builds (the list, the picked lines) is freed before it
  // returns: its allocations balance its frees, so libFuzzer does not run
  // it again looking for a leak.
  struct Release {
    ~Release() {
      vrl::ResetMatchFlow();
      Picked() = {};
    }
  } release;

  if (!vrl::LoadMapList()) std::abort();
  // An exhausted rotation reads the file again.
  const std::vector<std::string> whole = vrl::MatchFlow().MapList;
  std::vector<std::string> list = whole;
  for (int draw = 0; draw < 12; ++draw) {
    if (list.empty()) list = whole;
    if (!vrl::PickRandomMap()) break;
    if (Picked().empty()) std::abort();
    const std::string map = Picked().back().substr(4);
    if (Picked().back().rfind("map ", 0) != 0 || map.empty() || map[0] == '/' || map == "restart") std::abort();
    const auto it = std::find(list.begin(), list.end(), map);
    if (it == list.end() || it - list.begin() > 255) std::abort();
    list.erase(it);
    if (vrl::MatchFlow().MapList.size() != list.size()) std::abort();
  }
  return 0;
}
