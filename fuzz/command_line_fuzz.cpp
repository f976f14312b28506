// The command line's switches (+map, +demo, +dll, +game, +connect, +exec,
// +orbana, +dontsavecfg): any words, one per line of the input, give start
// values that are words of the line as given (trimmed), and a game folder
// only when it is one plain folder beside the program.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_paths.h"
#include "fuzz/console_rings.h"
#include "fuzz/fuzz_seeds.h"
#include "game/app/app_state.h"
#include "game/app/startup.h"

namespace {

constexpr size_t kMaxWords = 64;

std::string ProgramDir() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

bool IsWordOf(const std::string& value, const std::vector<std::string>& words) {
  if (value.empty()) return true;
  for (const auto& w : words)
    if (w.find(value) != std::string::npos) return true;
  return false;
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](std::string_view text) { seeds.emplace_back(text.begin(), text.end()); };
  add("+map\ndm1\n+exec\nserver\n+dontsavecfg");
  add("+GAME\ncmdline_games\n+connect\n127.0.0.1:25666\n+demo\nlast");
  add("+game\n..\n+game\n/etc\n+game\na/b\n+dll\n  bot.so  \n+orbana\n+map");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string program_dir = [] {
    vrlfuzz::FillConsoleRings();
    const std::string dir = ProgramDir();
    std::error_code ec;
    std::filesystem::create_directories(dir + "/cmdline_games", ec);
    return dir;
  }();
  std::vector<std::string> words;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  while (!in.empty() && words.size() < kMaxWords) {
    const size_t cut = in.find('\n');
    words.emplace_back(in.substr(0, cut));
    in = cut == std::string_view::npos ? std::string_view{} : in.substr(cut + 1);
  }
  auto& a = vrl::App();
  a.ProgramDir = program_dir;
  a.Params = words;
  a.GameDir.clear();
  a.GameDirName.clear();
  a.StartDemo.clear();
  a.BotDllName.clear();
  vrl::ParseCommandLine();
  for (const std::string* v : {&a.StartMap, &a.StartExec, &a.StartConnect, &a.StartDemo, &a.BotDllName})
    if (!IsWordOf(*v, words)) std::abort();
  if (!a.GameDirName.empty()) {
    if (!vrl::IsSafeRelativeName(a.GameDirName) || vrl::SplitPathComponents(a.GameDirName).size() != 1 ||
        a.GameDir != vrl::JoinPath(program_dir, a.GameDirName) || !vrl::DirectoryExists(a.GameDir))
      std::abort();
  }
  return 0;
}
