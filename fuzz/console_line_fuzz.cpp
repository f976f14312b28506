// Console lines from anywhere (typed, bound, remote console, plug-in): the
// first byte picks the network role and the line flags, the rest is split
// into lines that run one after another. No file is touched: the base
// directory is empty, so exec finds nothing and writeconfig writes nothing.
#include <cstdint>
#include <string>

#include "fuzz/fresh_console.h"
#include "fuzz/fuzz_seeds.h"
#include "game/console/console_exec.h"
#include "game/console/console_paths.h"
#include "game/console/console_state.h"
#include "game/console/key_binds.h"
#include "game/world/console_print.h"
#include "game/world/game_vars.h"
#include "game/world/match_state.h"
#include "game/world/players.h"

namespace {
void AddSeed(std::vector<std::vector<uint8_t>>& seeds, uint8_t mode, const std::string& text) {
  std::vector<uint8_t> v{mode};
  v.insert(v.end(), text.begin(), text.end());
  seeds.push_back(std::move(v));
}
}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  AddSeed(seeds, 0, "fraglimit 20\ngamma $10\nfill_bgr x0000FF\nnet_coordinterpolate 29\nsensitivity -3");
  AddSeed(seeds, 1, "say Hello \"all\"\nsay_team go\n\\hi\nsv_teamdamage maybe\nsv_powerup 0");
  AddSeed(seeds, 2, "rconpassword Secret\nrconpassword unset\nsv_hostname My Server\nfraglimit 5");
  AddSeed(seeds, 4, "bind a Say  Hi\nbind . fire\nunbind x\nbind mbutton1\np1defaultcontrols\nunbindkeys");
  AddSeed(seeds, 8, "echo a  b\n// comment\n  \nexec ../x\nwriteconfig vrlconfig\nwriteconfig /tmp/x\nh_exec y");
  AddSeed(seeds, 16, "cmdlist\nclear\nhelp\nqzv\nspeeddemo 30\ntestspeeddemo 80\ncameratype 0\nr_massacre 9");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vrlfuzz::FreshConsole();
  if (size == 0) return 0;

  const uint8_t mode = data[0];
  vrl::Match().netstatus = mode & 3;
  vrl::Console().ServerLocked = (mode >> 2) & 1;
  vrl::Match().DemoPlaying = (mode >> 3) & 1;
  if ((mode >> 4) & 1) vrl::BotHost().BotDllHandle = reinterpret_cast<void*>(1);
  const bool quiet = (mode >> 5) & 1;
  vrl::Console().NoEcho = (mode >> 6) & 1;

  std::string line;
  auto run = [&] {
    if (quiet) vrl::ConsoleExecuteLineQuiet(line);
    else vrl::ConsoleExecuteLine(line);
    line.clear();
  };
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == '\n') run();
    else line.push_back(static_cast<char>(data[i]));
  }
  run();
  for (int code = 0; code < 256; code += 17) vrl::RunKeyBind(code);
  return 0;
}
