// A game program in the menus driven by an input script, for the
// whole-program tests of the multiplayer page: drawn by the software
// renderer, its frames saved at the script's capture ticks, console lines
// fed on standard input, and its output read while it runs.
#pragma once
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bmp_pixels.h"
#include "input_script.h"
#include "run_program.h"
#include "tests/tools/net_probe_process.h"
#include "tests/tools/net_probe_udp.h"

namespace vrltest {

class MenuPlayer {
 public:
  static constexpr int kWaitMs = 30000;
  // Runs the program on the fixed clock: every timer counts frames, so a
  // script that talks to no other program acts the same however busy the
  // machine is.
  bool fixed_clock = false;
  // Runs it on the fixed clock paced to the wall clock: every menu frame
  // sees the script's input as it does alone, and the clock never runs ahead
  // of the time another program it talks to has had.
  bool paced_clock = false;

  // Starts the program on `ip` (empty: every address it has), using the
  // game port `port` (0: one free on `ip` now), under the name `name`,
  // driven by `script`; `setup` goes at the end of its settings file, and
  // `launcher` before the program (e.g. to run it inside a network
  // namespace).
  bool Start(const std::string& ip, uint16_t port, const std::string& name, const InputScript& script,
             const std::string& setup = "", const std::vector<std::string>& launcher = {}) {
    home_ = CopyBase(dir_);
    if (!setup.empty()) std::ofstream(home_ + "/vrlsetup.ini", std::ios::app) << setup;
    std::ofstream(home_ + "/autoexec.cfg") << "name " << name << "\n";
    port_ = port != 0 ? port : FreeGamePort(ip);
    const std::string script_file = dir_ / "input.txt";
    std::ofstream(script_file) << script.Text();
    std::map<std::string, std::string> env = {{"SDL_AUDIODRIVER", "dummy"},
                                              {"VRL_HOME", home_},
                                              {"VRL_VIDEO", "soft"},
                                              {"VRL_BIND", ip},
                                              {"VRL_PORT", std::to_string(port_)},
                                              {"VRL_INPUT_SCRIPT", script_file},
                                              {"VRL_SHOT_TICKS", script.Captures()}};
    if (fixed_clock) env["VRL_FIXED_CLOCK"] = "1";
    if (paced_clock) env["VRL_FIXED_CLOCK"] = "paced";
    std::vector<std::string> argv = launcher;
    argv.insert(argv.end(), {BinaryDir() + "/game/vrl", "+nosound"});
    return vrl_.Start(argv, env, dir_ / "out.txt", dir_.Path());
  }
  // The saved frame of `tick`, once it is written.
  bool Shot(int tick, Frame24& frame) {
    const std::string path = home_ + "/shot" + std::to_string(tick) + ".bmp";
    const int64_t end = netkit::NowMs() + kWaitMs;
    while (netkit::NowMs() < end) {
      if (LoadBmp24(path, frame) && frame.w == 640) return true;
      usleep(20000);
    }
    return false;
  }
  // The game port it was started on.
  uint16_t Port() const { return port_; }
  // A line typed at the program's console.
  void Line(const std::string& line) { vrl_.WriteLine(line); }
  std::string Output() const { return vrl_.Output(); }
  void Stop() { vrl_.Stop(); }
  // Waits until the line `line` shows.
  bool WaitFor(const std::string& line) const {
    const int64_t end = netkit::NowMs() + kWaitMs;
    do {
      ProgramRun r;
      r.out = vrl_.Output();
      if (r.Has(line)) return true;
      usleep(20000);
    } while (netkit::NowMs() < end);
    return false;
  }

 private:
  TempDir dir_;
  std::string home_;
  uint16_t port_ = 0;
  netkit::ChildProcess vrl_;
};

// Light pixels (text) inside a band of the frame.
inline int LightPixels(const Frame24& f, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += (f.At(x, y) & 0xC0C0C0) == 0xC0C0C0 ? 1 : 0;
  return n;
}

// From the main page to the multiplayer page and its connection row `row`.
inline InputScript ToConnectionRow(int row) {
  InputScript s;
  s.Click(10, 320, 195);  // MULTIPLAYER
  s.Click(60, 320, 155 + 20 * row);
  return s;
}

}  // namespace vrltest
