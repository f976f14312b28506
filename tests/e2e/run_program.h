// Runs the real game program headless for a whole-program test: a copy of
// the generated base directory, the switches for tests, a text on standard
// input, and the program's standard output and exit status afterwards.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/test_dir.h"
#include "tests/tools/net_probe_udp.h"

namespace vrltest {

struct ProgramRun {
  int exit_code = -1;
  std::string out;    // standard output and standard error
  long peak_kb = -1;  // the largest resident size of the run's processes
  // The program's lines, without the test build's notes of unwired
  // service entries (written to standard error, so their place among the
  // other lines is not fixed).
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("service entry not installed: ", 0) != 0) lines.push_back(l);
    return lines;
  }
  bool Has(const std::string& line) const {
    for (const auto& l : Lines())
      if (l == line) return true;
    return false;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const auto& l : Lines()) n += l == line ? 1 : 0;
    return n;
  }
};

// The shots of a weapon in the end-of-match statistics the console
// printed, or -1 without its line: "<label>:   hits/shots     accuracy%".
inline int ShotsOf(const ProgramRun& r, const std::string& label) {
  const std::string head = "console: " + label + ":   ";
  for (const auto& l : r.Lines()) {
    if (l.rfind(head, 0) != 0) continue;
    int hits = 0, shots = 0;
    if (std::sscanf(l.c_str() + head.size(), "%d/%d", &hits, &shots) == 2) return shots;
  }
  return -1;
}

inline std::string BinaryDir() { return VRL_BINARY_DIR; }

// A fresh copy of the generated base directory inside `dir`.
inline std::string CopyBase(const TempDir& dir) {
  const std::string home = dir / "basevrl";
  std::filesystem::copy(BinaryDir() + "/basevrl", home, std::filesystem::copy_options::recursive);
  return home;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An address of the loopback net that no other test program running now
// has (made from this process's id): every vrl a test starts binds its UDP
// endpoint there unless the test names one, so the programs of tests
// running side by side never ask for the same address and port.
inline std::string OwnLoopbackAddress() {
  const unsigned id = static_cast<unsigned>(getpid());
  return "127." + std::to_string((id >> 16) & 255) + "." + std::to_string((id >> 8) & 255) + "." +
         std::to_string(id & 255);
}

// A game port for a program about to start on `ip` (empty: every address of
// the host), free there now: the system picks it. Every program a test
// starts takes one through VRL_PORT, so that no other program holds it,
// not even a copy of the game someone plays on the machine (on the default
// port of every address).
inline uint16_t FreeGamePort(const std::string& ip) { return netkit::FreePort(ip.empty() ? "0.0.0.0" : ip); }

// The switches that put a program a test starts on the address `ip`
// (OwnLoopbackAddress() unless given) and a game port free there now:
// VRL_BIND and VRL_PORT.
inline std::map<std::string, std::string> OwnAddress(const std::string& ip = OwnLoopbackAddress()) {
  return {{"VRL_BIND", ip}, {"VRL_PORT", std::to_string(FreeGamePort(ip))}};
}
// The same as the words "VRL_BIND=... VRL_PORT=..." of a command line.
inline std::string OwnAddressWords(const std::string& ip = OwnLoopbackAddress()) {
  std::string words;
  for (const auto& [k, v] : OwnAddress(ip)) words += (words.empty() ? "" : " ") + k + "=" + v;
  return words;
}

// For a test whose behaviour needs the default game port itself: why that
// port cannot be had on every address of `ips` now (another program holds
// it, such as a copy of the game someone plays, which holds it on every
// address); empty when it can.
inline std::string DefaultPortHeld(const std::vector<std::string>& ips) {
  for (const std::string& ip : ips) {
    netkit::UdpPort port;
    if (!port.Open({ip, 29991}))
      return "another program holds the default game port, which this test needs itself: " + port.Error();
  }
  return "";
}

// Runs a shell command and waits for it; its exit status and the largest
// resident size of it and the processes it waited for.
inline int RunShell(const std::string& cmd, long& peak_kb) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = -1;
  rusage ru{};
  if (pid < 0 || ::wait4(pid, &status, 0, &ru) != pid) return -1;
  peak_kb = ru.ru_maxrss;
  return status;
}

// Runs a shell command whose output goes to `out_file`; its exit status
// and that output.
inline ProgramRun RunToFile(const std::string& cmd, const std::string& out_file) {
  ProgramRun r;
  const int status = RunShell(cmd, r.peak_kb);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(out_file);
  return r;
}

// Runs vrl with VRL_HOME=home and the given extra environment (VRL_BIND
// OwnLoopbackAddress() and VRL_PORT a free game port there unless they are
// given), arguments and standard input,
// under a time limit. `launcher` comes before the program (e.g. to run it
// as another user).
inline ProgramRun RunVrl(const TempDir& dir, const std::string& home, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const std::string& input = "",
                         const std::vector<std::string>& launcher = {}) {
  const std::string in_file = dir / "stdin.txt";
  const std::string out_file = dir / "stdout.txt";
  {
    std::ofstream in(in_file, std::ios::binary);
    in << input;
  }
  // Output beyond about half a gigabyte ends the run (a runaway program
  // does not fill the disk).
  std::string cmd = "cd '" + dir.Path() + "' && ulimit -f 1000000 && env SDL_AUDIODRIVER=dummy VRL_HOME='" + home + "'";
  const auto bind = env.find("VRL_BIND");
  std::map<std::string, std::string> all = OwnAddress(bind != env.end() ? bind->second : OwnLoopbackAddress());
  for (const auto& [k, v] : env) all[k] = v;
  for (const auto& [k, v] : all) cmd += " " + k + "='" + v + "'";
  cmd += " timeout 120";
  for (const auto& l : launcher) cmd += " '" + l + "'";
  cmd += " '" + BinaryDir() + "/game/vrl'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " < '" + in_file + "' > '" + out_file + "' 2>&1";
  return RunToFile(cmd, out_file);
}

}  // namespace vrltest
