// Console lines from anywhere (typed, bound, remote console, plug-in): the
// first byte picks the network role and the line flags, the rest is split
// into lines that run one after another, through every word the program
// registers (the network's, the demos', the plug-in host's and the menus'
// too). No file is touched: the base directory is empty, so exec finds
// nothing and writeconfig writes nothing, and the demos folder is one that
// does not exist. No datagram leaves: the endpoint is never opened.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/fresh_console.h"
#include "fuzz/fuzz_seeds.h"
#include "game/console/console_exec.h"
#include "game/console/console_paths.h"
#include "game/console/console_state.h"
#include "game/console/key_binds.h"
#include "game/wiring/install_game.h"
#include "game/world/map/map_search.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace {
void AddSeed(std::vector<std::vector<uint8_t>>& seeds, uint8_t mode, const std::string& text) {
  std::vector<uint8_t> v{mode};
  v.insert(v.end(), text.begin(), text.end());
  seeds.push_back(std::move(v));
}

// The words the match information, the network, the demos, the plug-in
// host and the menus register, with good and bad arguments; the lines that
// leave a game come last.
const char kUpperWords[] =
    "mp?\nismultip\nsv_lock\ngetplayersid\ngetplayersid 3\nsvinfo\nsv?\nipaddress\npr\nps\ntraffic\n"
    "kickplayer\nkickplayer 1\nkickplayer x\nkickplayer 9\nbanplayer\nbanplayer 0\nbanplayer -1\n"
    "sv_port\nsv_port 29990\nsv_port abc\nsv_port 30000\nsv_port 99999999999\nrcon\nrcon status\n"
    "callvote\ncallvote fraglimit 5\ncallvote map x y z\nvote\nvote yes\nvote n\nvote maybe\n"
    "ipinvite\nipinvite 10.0.0.9\nipinvite 10.0.0.999\nscan\nscan 10.0.0.9\nqver\nqnum\nproxy\nproxy 10.0.0.9\n"
    "record\nrecord ../up\nrecord a/b\nrecord mine\nstoprecord\nautorecord\nstoprecord\ndemo\ndemo nosuch\n"
    "d_add\nbot25mode\nbot25mode\nbrim\nmo 3\nmo 256\n"
    "connect\nconnect 10.0.0.9:29991\nconnect 10.0.0.9:x\nconnect 999.0.0.1\nreconnect\nleavearena";

// The program's words, installed once; bad input to "mo" ends the line by
// an error, which the program's error handler takes.
void InstallOnce() {
  static const bool installed = [] {
    vrl::InstallGame();
    return true;
  }();
  (void)installed;
}
}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  AddSeed(seeds, 0, "fraglimit 20\ngamma $10\nfill_bgr x0000FF\nnet_coordinterpolate 29\nsensitivity -3");
  AddSeed(seeds, 1, "say Hello \"all\"\nsay_team go\n\\hi\nsv_teamdamage maybe\nsv_powerup 0");
  AddSeed(seeds, 2, "rconpassword Secret\nrconpassword unset\nsv_hostname My Server\nfraglimit 5");
  AddSeed(seeds, 4, "bind a Say  Hi\nbind . fire\nunbind x\nbind mbutton1\np1defaultcontrols\nunbindkeys");
  AddSeed(seeds, 8, "echo a  b\n// comment\n  \nexec ../x\nwriteconfig vrlconfig\nwriteconfig /tmp/x\nh_exec y");
  // Every role the first byte picks: local game, server, client, and a
  // locked server.
  for (uint8_t mode : {0, 1, 2, 5, 8, 16}) AddSeed(seeds, mode, kUpperWords);
  AddSeed(seeds, 16, "cmdlist\nclear\nhelp\nqzv\nspeeddemo 30\ntestspeeddemo 80\ncameratype 0\nr_massacre 9");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallOnce();
  vrlfuzz::FreshConsole();
  vrl::MapSearch().BaseDir = "/nonexistent/vrl-fuzz";
  vrl::MapSearch().GameDir.clear();
  if (size == 0) return 0;

  const uint8_t mode = data[0];
  vrl::SetNetworkRole(static_cast<vrl::NetRole>(mode & 3));
  vrl::Console().ServerLocked = (mode >> 2) & 1;
  vrl::Match().DemoPlaying = (mode >> 3) & 1;
  if ((mode >> 4) & 1) vrl::BotHost().BotDllHandle = reinterpret_cast<void*>(1);
  const bool quiet = (mode >> 5) & 1;
  vrl::Console().NoEcho = (mode >> 6) & 1;

  std::string line;
  auto run = [&] {
    try {
      if (quiet) vrl::ConsoleExecuteLineQuiet(line);
      else vrl::ConsoleExecuteLine(line);
    } catch (const std::runtime_error&) {
    }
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
