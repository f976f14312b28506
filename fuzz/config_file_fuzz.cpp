// Configuration files: the bytes are the text of a file run as exec runs it
// (in memory; an exec inside finds the files of ConfigTree, which run one
// another, and no file is written: the run is "protected"). However they
// exec, one input runs no more files than one exec may. Then the settings
// are written as writeconfig writes them, run again from a start state, and
// must come out the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "common/file_paths.h"
#include "fuzz/config_tree.h"
#include "fuzz/fresh_console.h"
#include "fuzz/fuzz_seeds.h"
#include "game/console/config_files.h"
#include "game/console/console_exec.h"
#include "game/console/console_paths.h"
#include "game/console/console_state.h"
#include "game/console/key_binds.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace {

std::string Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](const std::string& text) { seeds.emplace_back(text.begin(), text.end()); };
  vrlfuzz::FreshConsole();
  // A whole written file (the main file's form carries no time stamp).
  for (const char* line : {"gamma 17", "fill_bgr $12AB3", "bind mbutton1 fire", "bind f5 Echo Mixed Case",
                           "rconpassword Top Secret", "sv_hostname My \"Server\"", "bind . say hi", "unbind f2"})
    vrl::ConsoleExecuteLineQuiet(line);
  add(Text(vrl::BuildConfigLines("vrlconfig")) + "exec fuzz\nexec FUZZ.cfg\r\n// comment\rwriteconfig x\n");
  // Small ones.
  add("bind f2 1\n");
  add("unbind f1\r\nbind f10 kill\r\nfraglimit 20\r\n");
  add("name Some One\nmodel Dovav+Red\nsv_maplistfile list.txt\ntimelimit x\n");
  // Values that read back only in a written form of their own, or not at all.
  const std::string quotes30(30, '"'), quotes50(50, '"');
  add("sv_hostname " + quotes30 + "x\nname " + quotes30 + "y\np2name " + quotes30 + "\"z\nrconpassword " + quotes50 +
      "w\n");
  add("sv_hostname \"\" x\nname \" lead\nsv_maplistfile \"\"\"\n");
  // Files that run one another, in a cycle and in a wide tree.
  add("exec a\nexec b\nexec x\nh_exec y\nexec self\nexec fuzz\nexec ./a\nexec A.cfg\n");
  add("exec x\nexec x\nexec x\nexec x\nexec x\nexec x\nexec x\nexec nothere\n");
  vrlfuzz::FreshConsole();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::string> start_lines = [] {
    vrlfuzz::FreshConsole();
    return vrl::BuildConfigLines("vrlconfig");
  }();
  static const std::unordered_set<std::string> start(start_lines.begin(), start_lines.end());
  // Every input starts from the start state and leaves it behind: what it
  // built is freed before it returns, so its allocations balance its frees
  // and libFuzzer does not run it again looking for a leak.
  struct LeaveFresh {
    ~LeaveFresh() { vrlfuzz::FreshConsole(); }
  } leave_fresh;
  vrl::Paths().BaseDir = vrlfuzz::ConfigTree::Dir();
  vrl::Console().ProtectedSwitch = 1;
  vrl::ExecConfigText("fuzz", std::string_view(reinterpret_cast<const char*>(data), size));
  if (vrl::Console().ExecDepth != 0 || vrl::PrintState().quiet_output != 0) std::abort();
  // The work one exec may do: the input itself and the files it ran.
  if (vrl::Console().ConfigFilesRun > static_cast<uint64_t>(vrl::kMaxConfigFilesPerExec)) {
    std::fprintf(stderr, "%llu files run\n", static_cast<unsigned long long>(vrl::Console().ConfigFilesRun));
    std::abort();
  }
  vrl::Paths() = vrl::ConsolePaths{};

  // What was read is written, and reading that back into a start state
  // gives the same file. Lines the start state writes as well change
  // nothing when read back, so only the others are run.
  const auto first = vrl::BuildConfigLines("vrlconfig");
  std::vector<std::string> changed;
  for (const auto& l : first)
    if (!start.count(l)) changed.push_back(l);
  // Reading no line into a start state leaves the start state, whose file
  // is known: only an input that changed something is read back.
  std::vector<std::string> second = start_lines;
  if (!changed.empty()) {
    vrlfuzz::FreshConsole();
    vrl::ExecConfigText("vrlconfig", Text(changed));
    second = vrl::BuildConfigLines("vrlconfig");
  }
  if (first != second) {
    for (size_t i = 0; i < first.size() && i < second.size(); ++i)
      if (first[i] != second[i]) std::fprintf(stderr, "differs: [%s] [%s]\n", first[i].c_str(), second[i].c_str());
    std::abort();
  }
  return 0;
}
