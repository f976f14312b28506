// A game program hosting a match on a loopback address of its own, for the
// network whole-program tests: started headless beside the test on a free
// game port (VRL_PORT), hosting with "map dm2" once "sv_port" has said
// the port, fed console lines while it runs, and talked to with the probe
// program.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "tests/tools/net_probe_process.h"
#include "tests/tools/net_probe_udp.h"
#include "tests/tools/net_probe_wire.h"

namespace vrltest {

inline std::string NetToolPath(const std::string& name) { return BinaryDir() + "/tests/tools/" + name; }

class NetHost {
 public:
  // Starts the program bound to `ip` and hosts a match on a free port (or,
  // with `host` false, stays in the menu on that port, as a client does);
  // false when it did not come up in time.
  bool Start(const std::string& ip, const std::map<std::string, std::string>& extra_env = {}, bool host = true) {
    home_ = CopyBase(dir_);
    if (prepare_home_) prepare_home_(home_);
    address_ = {ip, port_ != 0 ? port_ : FreeGamePort(ip)};
    std::map<std::string, std::string> env = {{"SDL_AUDIODRIVER", "dummy"},
                                              {"VRL_HOME", home_},
                                              {"VRL_VIDEO", "null"},
                                              {"VRL_BIND", ip},
                                              {"VRL_PORT", std::to_string(address_.port)}};
    for (const auto& [k, v] : extra_env) env[k] = v;
    std::vector<std::string> argv = launcher_;
    argv.insert(argv.end(), {BinaryDir() + "/game/vrl", "+nosound"});
    if (!vrl_.Start(argv, env, dir_ / "out.txt", dir_.Path())) return false;
    Line("sv_port " + std::to_string(address_.port));
    if (!host) return WaitFor("console: sv_port is set to \"" + std::to_string(address_.port) + "\"", 60000);
    Line("map dm2");
    // A server away from the default port says so when the match is set up.
    // The map's line follows the port's: once it shows, the set-up has printed
    // all it prints, and what comes after is the tests' own.
    return WaitFor("console: Port: " + std::to_string(address_.port), 60000) &&
           WaitFor("console: Map reborned (Crucible)", 60000);
  }

  // Before Start: the program is started through `launcher` (e.g. inside a
  // network namespace of its own) on `port`.
  void StartThrough(const std::vector<std::string>& launcher, uint16_t port) {
    launcher_ = launcher;
    port_ = port;
  }

  // Before Start: `prepare` changes the program's copy of the base
  // directory before the program reads it (a model only it has, say).
  void PrepareHome(std::function<void(const std::string& home)> prepare) { prepare_home_ = std::move(prepare); }

  const netkit::Endpoint& Address() const { return address_; }
  // The program's own copy of the base directory: its demos, its config,
  // and the maps and settings a test writes before it hosts.
  const std::string& Home() const { return home_; }
  pid_t Pid() const { return vrl_.Pid(); }
  bool Running() { return vrl_.Running(); }
  void Line(const std::string& line) { vrl_.WriteLine(line); }

  // The program's lines so far, without the test build's notes of unwired
  // service entries.
  std::vector<std::string> Lines() const {
    ProgramRun r;
    r.out = vrl_.Output();
    return r.Lines();
  }
  // The lines from position `mark` (a former Lines().size()) on.
  std::vector<std::string> LinesSince(size_t mark) const {
    const std::vector<std::string> all = Lines();
    return mark < all.size() ? std::vector<std::string>(all.begin() + static_cast<long>(mark), all.end())
                             : std::vector<std::string>{};
  }
  // Waits until the line `line` shows (counted from `mark` on).
  bool WaitFor(const std::string& line, int timeout_ms, size_t mark = 0) const {
    return WaitForAny({line}, timeout_ms, mark);
  }
  // Waits until one of `lines` shows (counted from `mark` on).
  bool WaitForAny(const std::vector<std::string>& lines, int timeout_ms, size_t mark = 0) const {
    const int64_t end = netkit::NowMs() + timeout_ms;
    do {
      for (const std::string& l : LinesSince(mark))
        for (const std::string& line : lines)
          if (l == line) return true;
      usleep(10000);
    } while (netkit::NowMs() < end);
    return false;
  }
  // Waits until a joining client tells the server's player `name`: "already
  // in the game." while the match clock the server sent is in its first
  // second, else "connected". Which of the two depends on how long the
  // machine took over the join, so a test that only needs the player told
  // takes either.
  bool WaitForPlayerTold(const std::string& name, int timeout_ms, size_t mark = 0) const {
    return WaitForAny({"console: " + name + " already in the game.", "console: " + name + " connected"}, timeout_ms,
                      mark);
  }
  // Runs a console line and gives what it printed: the lines up to the
  // output of a second line, "echo markN", sent right after it.
  std::vector<std::string> Run(const std::string& line) {
    const size_t mark = Lines().size();
    const std::string marker = "echo mark" + std::to_string(++marks_);
    Line(line);
    Line(marker);
    std::vector<std::string> got;
    if (!WaitFor("console: mark" + std::to_string(marks_), 30000, mark)) return {"(no answer to " + line + ")"};
    for (const std::string& l : LinesSince(mark)) {
      if (l == "console: mark" + std::to_string(marks_)) break;
      if (l != "console: " + line && l != "console: " + marker) got.push_back(l);
    }
    return got;
  }

  // The byte totals "traffic" prints: {out, in}, -1 for a total not shown.
  std::pair<long, long> Traffic() {
    long out = -1, in = -1;
    for (const std::string& l : Run("traffic")) {
      std::sscanf(l.c_str(), "console: Out: %ld", &out);
      std::sscanf(l.c_str(), "console: In:  %ld", &in);
    }
    return {out, in};
  }

  // Runs the probe from `from` (an address, or address:port) with the
  // options and steps given, to this program or to `to`; its lines.
  std::vector<std::string> Probe(const std::string& from, const std::vector<std::string>& args,
                                 const std::string& to = "") {
    std::vector<std::string> argv = {NetToolPath("net_probe"), "--from", from, "--to",
                                     to.empty() ? address_.Text() : to};
    argv.insert(argv.end(), args.begin(), args.end());
    return netkit::RunToolLines(argv, 60000);
  }

  // Asks the program to end; its exit code.
  int Quit() {
    Line("quit");
    return vrl_.Wait(30000);
  }

  std::string Output() const { return vrl_.Output(); }
  // The last `count` lines of the output, one a line: what a failing check
  // shows of a program that printed much.
  std::string LastLines(size_t count) const {
    const std::vector<std::string> all = Lines();
    std::string text;
    for (size_t i = all.size() > count ? all.size() - count : 0; i < all.size(); ++i) text += all[i] + "\n";
    return text;
  }

 private:
  TempDir dir_;
  std::string home_;
  netkit::Endpoint address_;
  netkit::ChildProcess vrl_;
  int marks_ = 0;
  std::vector<std::string> launcher_;
  uint16_t port_ = 0;
  std::function<void(const std::string&)> prepare_home_;
};

// The id the server gave the player of this name, from its "svinfo"; -1
// when not listed.
inline int IdOnServer(NetHost& server, const std::string& name) {
  for (const std::string& l : server.Run("svinfo")) {
    const size_t at = l.find("|Player \"" + name);
    const size_t id = l.find("DXID#");
    if (at != std::string::npos && id != std::string::npos) return std::stoi(l.substr(id + 5));
  }
  return -1;
}

// The players "svinfo" lists: name -> id.
inline std::map<std::string, int> PlayersListed(NetHost& host) {
  std::map<std::string, int> players;
  for (const std::string& l : host.Run("svinfo")) {
    const size_t open = l.find("|Player \"");
    const size_t id = l.find("\" DXID#");
    if (open == std::string::npos || id == std::string::npos) continue;
    players[l.substr(open + 9, id - open - 9)] = std::stoi(l.substr(id + 7));
  }
  return players;
}

// A short string of the wire: its length, then `capacity` bytes.
inline void AppendShortString(netkit::Bytes& out, const std::string& text, size_t capacity) {
  out.push_back(static_cast<uint8_t>(text.size()));
  for (size_t i = 0; i < capacity; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// A player's join (MMP_NEWPLAYER, join token 5 unless given) and a
// spectator's (MMP_SPECTATORJOIN), in hex for the probe.
inline std::string NewPlayerHex(const std::string& name, const std::string& model = "dovav+default",
                                uint16_t token = 5) {
  netkit::Bytes m = {0x01, 0xFA, 0xBE, 0x00, 0x00, static_cast<uint8_t>(token), static_cast<uint8_t>(token >> 8)};
  AppendShortString(m, name, 30);
  AppendShortString(m, model, 30);
  return netkit::Hex(m);
}
inline std::string SpectatorJoinHex(const std::string& name) {
  netkit::Bytes m = {0x25};
  AppendShortString(m, name, 30);
  return netkit::Hex(m);
}
// A player's leave (MMP_PLAYERLEFT) and a spectator's (MMP_SPECTATORLEAVE),
// in hex for the probe.
inline std::string LeavingHex(int id) {
  return netkit::Hex({0x4B, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)});
}
inline std::string SpectatorLeaveHex(const std::string& name) {
  netkit::Bytes m = {0x26};
  AppendShortString(m, name, 30);
  return netkit::Hex(m);
}

// The little-endian word at `at` of a message.
inline uint16_t Word(const netkit::Bytes& m, size_t at) { return static_cast<uint16_t>(m[at] | m[at + 1] << 8); }

// A player as the server describes it (MMP_PLAYERINFO, 95 bytes).
struct Described {
  int team = -1, id = -1;
};
// Whether `m` is the description the server sends a joiner of its own
// player, the one that carries the joiner's token; then `d` is its team
// and id.
inline bool DescribesOwnPlayer(const netkit::Bytes& m, uint16_t token, Described& d) {
  if (m.size() != 95 || m[0] != 0x02 || Word(m, 13) != token) return false;
  d = Described{m[1], Word(m, 11)};
  return true;
}

// A weapon lying in the field (MMP_WEAPONDROP) of no dropper, at rest.
inline netkit::Bytes WeaponDrop(uint8_t weapon, uint16_t id, float x, float y) {
  netkit::Bytes m = {0x3F, weapon, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0, 0};
  for (float v : {x, y, 0.0f, 0.0f}) {
    uint8_t f[4];
    std::memcpy(f, &v, 4);
    m.insert(m.end(), f, f + 4);
  }
  return m;
}

// The trace line of one message reaching the dispatcher.
inline std::string RecvLine(const std::string& from, int kind) {
  return "console: RECV " + from + " -- " + std::to_string(kind);
}

// The lines of `lines` that start with `prefix`.
inline std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// The records of a recording by `host` while `meanwhile` runs, as the demo
// dump program lists them, each from its kind on ("DDEMO_ADDPLAYER
// player=..."), without the clock; one line "(...)" when no recording came
// about.
template <class Meanwhile>
std::vector<std::string> RecordedDuring(NetHost& host, const std::string& name, Meanwhile meanwhile,
                                        int timeout_ms = 30000) {
  const size_t mark = host.Lines().size();
  host.Line("record " + name);
  if (!host.WaitFor("console: recording " + name + ".vdm", timeout_ms, mark)) return {"(no recording)"};
  meanwhile();
  host.Line("stoprecord");
  if (!host.WaitFor("console: Record is stopped.", timeout_ms, mark)) return {"(not stopped)"};
  std::vector<std::string> records;
  for (const std::string& l :
       netkit::RunToolLines({NetToolPath("demo_dump"), host.Home() + "/demos/" + name + ".vdm"}, 60000)) {
    const size_t kind = l.find(" DDEMO_");
    if (kind != std::string::npos) records.push_back(l.substr(kind + 1));
  }
  return records;
}

// The records a short recording by `host` starts with (see RecordedDuring).
inline std::vector<std::string> RecordedStart(NetHost& host, const std::string& name, int timeout_ms = 30000) {
  return RecordedDuring(
      host, name, [] {}, timeout_ms);
}

}  // namespace vrltest
