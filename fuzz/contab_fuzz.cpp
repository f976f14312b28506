// The console's command list (system/contab.dat) as the start-up reads it:
// any bytes give a list of non-empty one-line names in the list's order
// (case-insensitive, then as written), and Tab completion over that list
// stays in bounds. The file is a link to this process's memory file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/text_words.h"
#include "fuzz/console_rings.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/memory_file.h"
#include "game/console/config_files.h"
#include "game/console/console_exec.h"
#include "game/console/console_paths.h"
#include "game/console/console_state.h"
#include "game/console/console_typing.h"

namespace {

constexpr int kContabFd = 930;

std::string ProgramDir() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

// <program dir>/contab_tree/system/contab.dat, a link to the memory file.
struct Tree {
  vrlfuzz::MemoryFile file{kContabFd};
  std::string base;
  Tree() {
    base = ProgramDir() + "/contab_tree";
    std::error_code ec;
    std::filesystem::create_directories(base + "/system", ec);
    const std::string link = base + "/system/contab.dat";
    if (!std::filesystem::is_symlink(link, ec)) std::filesystem::create_symlink(file.Path(), link, ec);
  }
};

bool InOrder(const std::string& a, const std::string& b) {
  const std::string la = vrl::LowerCase(a), lb = vrl::LowerCase(b);
  return la != lb ? la < lb : a <= b;
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](std::string_view text) { seeds.emplace_back(text.begin(), text.end()); };
  add(vrl::BuildCommandList());
  add("map\r\nMAP\r\nmp3play\r\n\r\nname\nName\rquit");
  add(std::string(300, 'x') + "\n\n\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Tree* tree = [] {
    vrlfuzz::FillConsoleRings();
    return new Tree;
  }();
  tree->file.Set(data, size);
  vrl::Paths().BaseDir = tree->base;
  if (!vrl::LoadCommandNames()) std::abort();  // the file is there and small enough
  const auto& names = vrl::Console().CommandNames;
  size_t total = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    if (n.empty() || n.find_first_of("\r\n") != std::string::npos) std::abort();
    if (i > 0 && !InOrder(names[i - 1], n)) std::abort();
    total += n.size() + 1;
  }
  if (total > size + 1) std::abort();
  // Completion of the first name's first letters, and of nothing.
  for (const std::string& typed : {names.empty() ? std::string("m") : names.front().substr(0, 2), std::string()}) {
    vrl::Console().ConsoleLine = typed;
    vrl::CompleteCommand(typed);
  }
  return 0;
}
