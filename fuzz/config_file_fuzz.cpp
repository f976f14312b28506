// Configuration files as read from disk: the bytes are written as a file
// in a private folder and run with exec. Then the settings are written with
// writeconfig, read back into a start state, and must come out the same.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/file_paths.h"
#include "fuzz/fuzz_seeds.h"
#include "game/console/config_files.h"
#include "game/console/console_exec.h"
#include "game/console/console_paths.h"
#include "game/console/console_state.h"
#include "game/console/key_binds.h"
#include "game/world/console_print.h"
#include "game/world/game_vars.h"
#include "game/world/match_state.h"

namespace {
// The private folder, removed at exit (a plain buffer, so it outlives the
// static strings that are destroyed before the exit handler runs).
char g_folder[64] = "";

std::string Folder() {
  if (!g_folder[0]) {
    char tmpl[] = "/tmp/vrlfuzz-cfg-XXXXXX";
    if (!::mkdtemp(tmpl)) return {};
    std::snprintf(g_folder, sizeof g_folder, "%s", tmpl);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(g_folder, ec);
    });
  }
  return g_folder;
}

void Fresh() {
  vrl::ResetConsolePrint();
  vrl::Console() = vrl::ConsoleState{};
  vrl::ResetKeyBinds();
  vrl::ResetMatchState();
  vrl::Vars() = vrl::GameVars{};
  vrl::SetBaseDir(Folder());
}

std::vector<std::string> WithoutHeader(std::vector<std::string> lines) {
  if (!lines.empty() && lines[0].rfind("//", 0) == 0) lines.erase(lines.begin());
  return lines;
}
}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  Fresh();
  vrl::RegisterConsoleCommands();
  for (const char* line : {"gamma 17", "fill_bgr $12AB3", "bind mbutton1 fire", "bind f5 Echo Mixed Case",
                           "rconpassword Top Secret", "sv_hostname My \"Server\"", "bind . say hi"})
    vrl::ConsoleExecuteLineQuiet(line);
  std::string text;
  for (const auto& l : vrl::BuildConfigLines("seed")) text += l + "\r\n";
  text += "exec fuzz\nexec FUZZ.cfg\r\n// comment\rwriteconfig x\n";
  seeds.emplace_back(text.begin(), text.end());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = false;
  if (!installed) {
    vrl::RegisterConsoleCommands();
    installed = true;
  }
  if (Folder().empty()) return 0;
  Fresh();
  if (!vrl::WriteWholeFile(Folder() + "/fuzz.cfg", std::string_view(reinterpret_cast<const char*>(data), size)))
    return 0;
  vrl::ConsoleExecuteLine("exec fuzz");
  if (vrl::Console().ExecDepth != 0 || vrl::PrintState().quiet_output != 0) std::abort();

  // What was read is written, and reading that back gives the same file.
  const auto first = WithoutHeader(vrl::BuildConfigLines("roundtrip"));
  vrl::WriteConfig("roundtrip");
  Fresh();
  vrl::ConsoleExecuteLine("exec roundtrip");
  const auto second = WithoutHeader(vrl::BuildConfigLines("roundtrip"));
  if (first != second) {
    for (size_t i = 0; i < first.size() && i < second.size(); ++i)
      if (first[i] != second[i]) std::fprintf(stderr, "differs: [%s] [%s]\n", first[i].c_str(), second[i].c_str());
    std::abort();
  }
  return 0;
}
