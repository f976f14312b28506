// The game program with the test plug-in beside it, for the plug-in's
// whole-program tests: the program is linked into a folder of the test's
// own, so the library found "beside the program" is the one the test put
// there; the plug-in logs every call it receives to a file the test reads.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"
#include "tests/common/spoilt_library.h"
#include "tests/tools/net_probe_process.h"
#include "tests/tools/net_probe_udp.h"

namespace vrltest {

// The test plug-in's variants as the build made them.
inline std::string TestPlugin(const std::string& variant) {
  return BinaryDir() + "/tests/botapi/vrlbot_" + variant + ".so";
}

class BotGame {
 public:
  BotGame() {
    program_dir_ = dir_ / "program";
    std::filesystem::create_directories(program_dir_);
    std::error_code ec;
    std::filesystem::create_hard_link(BinaryDir() + "/game/vrl", program_dir_ + "/vrl", ec);
    if (ec) std::filesystem::copy_file(BinaryDir() + "/game/vrl", program_dir_ + "/vrl");
    home_ = CopyBase(dir_);
  }

  const std::string& ProgramDir() const { return program_dir_; }
  const std::string& Home() const { return home_; }
  std::string LogPath() const { return dir_ / "bot.log"; }

  // Puts a plug-in variant (or any file) at `name` in the program folder or
  // in a folder below it.
  void Place(const std::string& source, const std::string& name) {
    const std::filesystem::path to = std::filesystem::path(program_dir_) / name;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(source, to, std::filesystem::copy_options::overwrite_existing);
  }

  // Starts the program headless on `ip` and a game port free there, with the
  // arguments and environment given; false when it did not start.
  bool Start(const std::string& ip, const std::vector<std::string>& args = {},
             const std::map<std::string, std::string>& extra_env = {}) {
    address_ = {ip, FreeGamePort(ip)};
    std::map<std::string, std::string> env = {{"SDL_AUDIODRIVER", "dummy"},
                                              {"VRL_HOME", home_},
                                              {"VRL_VIDEO", "null"},
                                              {"VRL_BIND", ip},
                                              {"VRL_PORT", std::to_string(address_.port)},
                                              {"VRLBOT_LOG", LogPath()}};
    for (const auto& [k, v] : extra_env) env[k] = v;
    std::vector<std::string> argv = {program_dir_ + "/vrl", "+nosound"};
    argv.insert(argv.end(), args.begin(), args.end());
    return vrl_.Start(argv, env, dir_ / "out.txt", dir_.Path());
  }

  // Hosts dm2 on its game port; false when the match did not come up in
  // time.
  bool Host() {
    Line("map dm2");
    return WaitFor("console: Map reborned (Crucible)", 60000);
  }

  const netkit::Endpoint& Address() const { return address_; }
  pid_t Pid() const { return vrl_.Pid(); }
  void Line(const std::string& line) { vrl_.WriteLine(line); }

  std::vector<std::string> Lines() const {
    ProgramRun r;
    r.out = vrl_.Output();
    return r.Lines();
  }
  bool WaitFor(const std::string& line, int timeout_ms, size_t mark = 0) const {
    return WaitUntil([&] { return Find(Lines(), line, mark) >= 0; }, timeout_ms);
  }

  // The plug-in's log lines.
  std::vector<std::string> Log() const { return netkit::SplitLines(ReadFile(LogPath())); }
  // Waits until the log holds `count` lines starting with `prefix` from
  // line `mark` on.
  bool WaitForLog(const std::string& prefix, int timeout_ms, size_t mark = 0, int count = 1) const {
    return WaitUntil([&] { return CountLog(prefix, mark) >= count; }, timeout_ms);
  }
  int CountLog(const std::string& prefix, size_t mark = 0) const {
    const std::vector<std::string> log = Log();
    int n = 0;
    for (size_t i = mark; i < log.size(); ++i) n += log[i].rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  int Quit() {
    Line("quit");
    return vrl_.Wait(30000);
  }
  int Wait(int timeout_ms) { return vrl_.Wait(timeout_ms); }
  std::string Output() const { return vrl_.Output(); }
  std::string Report() const { return Output() + "\n--- plug-in log ---\n" + ReadFile(LogPath()); }

  // The index of the first line equal to `line` from `mark` on, or -1.
  static int Find(const std::vector<std::string>& lines, const std::string& line, size_t mark = 0) {
    for (size_t i = mark; i < lines.size(); ++i)
      if (lines[i] == line) return static_cast<int>(i);
    return -1;
  }

 private:
  template <class Done>
  static bool WaitUntil(Done&& done, int timeout_ms) {
    const int64_t end = netkit::NowMs() + timeout_ms;
    do {
      if (done()) return true;
      usleep(10000);
    } while (netkit::NowMs() < end);
    return false;
  }

  TempDir dir_;
  std::string program_dir_;
  std::string home_;
  netkit::Endpoint address_;
  netkit::ChildProcess vrl_;
};

}  // namespace vrltest
