/*
 * Builds and tears down a bridged test network by running the `ip` program step by step. Create
 * clears its own earlier network and the leftovers of ended test processes, makes the bridge,
 * gives each host a namespace and a link, then waits until the bridge forwards. Names carry the
 * process id, which lets a later run tell leftovers from a running test's network. hosts_ and
 * bridge_ record what exists so far, so Remove can undo a Create that stopped halfway. The
 * addresses and Inside rest on values that Create sets.
 */
#include "net_namespaces.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/tools/net_probe_process.h"

namespace vrltest {

namespace {

constexpr const char* kPrefix = "vrlns";
constexpr int kCommandMs = 20000;
// A bridge port may take a moment to forward.
constexpr int kForwardingMs = 10000;

std::string IpProgram() {
  for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

// The process id in a name this helper made ("vrlns<pid>..."), 0 for other
// names.
pid_t OwnerOf(const std::string& name) {
  if (name.rfind(kPrefix, 0) != 0) return 0;
  pid_t pid = 0;
  // Stops at the first character that is no digit, so "vrlns4321-0" and "vrlns4321v0" both give
  // 4321.
  for (size_t i = std::string(kPrefix).size(); i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
    pid = pid * 10 + (name[i] - '0');
  return pid;
}

// Signal 0 only tests for existence. EPERM would mean a live process of another user, so only
// ESRCH counts. Pid 0, OwnerOf's answer for foreign names, is never gone, which keeps those names
// from being deleted.
bool Gone(pid_t pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

// Names in `folder` made by a test process that has ended.
std::vector<std::string> StaleNames(const std::string& folder) {
  std::vector<std::string> stale;
  std::error_code ec;
  // With `ec`, a folder that does not exist gives no names instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (Gone(OwnerOf(name))) stale.push_back(name);
  }
  return stale;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += (s.empty() ? "" : "; ") + l;
  return s;
}

bool Forwarding(const std::string& link) {
  std::ifstream in("/sys/class/net/" + link + "/brport/state");
  int state = -1;
  // A missing file fails the read, so a link that is not yet a bridge port counts as not
  // forwarding.
  return static_cast<bool>(in >> state) && state == 3;
}

}  // namespace

bool NamespaceLan::Run(const std::vector<std::string>& args, std::string& why) const {
  std::vector<std::string> argv = {ip_};
  argv.insert(argv.end(), args.begin(), args.end());
  int code = -1;
  const std::vector<std::string> out = netkit::RunToolLines(argv, kCommandMs, &code);
  if (code == 0) return true;
  std::string command;
  for (const std::string& a : argv) command += (command.empty() ? "" : " ") + a;
  why = "\"" + command + "\" failed: " + Joined(out);
  return false;
}

bool NamespaceLan::Create(int hosts, std::string& why) {
  // Must come before ip_ and prefix_ change, since it deletes by the old names.
  Remove();
  ip_ = IpProgram();
  if (ip_.empty()) {
    why = "the ip program (iproute2) is not installed";
    return false;
  }
  if (geteuid() != 0) {
    why = "network namespaces need root (CAP_SYS_ADMIN), and this test runs as user " + std::to_string(geteuid());
    return false;
  }
  for (const std::string& name : StaleNames("/run/netns")) Delete(name);
  std::string ignored;
  for (const std::string& name : StaleNames("/sys/class/net")) Run({"link", "del", name}, ignored);

  const pid_t pid = getpid();
  prefix_ = kPrefix + std::to_string(pid);
  subnet_ = static_cast<int>(pid % 250) + 1;
  const std::string bridge = prefix_ + "b";
  if (!Run({"link", "add", bridge, "type", "bridge"}, why)) return false;
  bridge_ = true;
  if (!Run({"link", "set", bridge, "up"}, why)) return false;
  for (int i = 0; i < hosts; ++i) {
    const std::string ns = Namespace(i), outer = prefix_ + "v" + std::to_string(i);
    if (!Run({"netns", "add", ns}, why)) return false;
    // Counted before the links are made, so a failure below still leaves this namespace to Remove.
    hosts_ = i + 1;
    if (!Run({"link", "add", outer, "type", "veth", "peer", "name", "lan0", "netns", ns}, why) ||
        !Run({"link", "set", outer, "master", bridge, "up"}, why) ||
        !Run({"-n", ns, "addr", "add", Address(i) + "/24", "broadcast", Broadcast(), "dev", "lan0"}, why) ||
        !Run({"-n", ns, "link", "set", "lan0", "up"}, why) || !Run({"-n", ns, "link", "set", "lo", "up"}, why))
      return false;
  }
  // One deadline shared by all hosts, not one for each.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kForwardingMs);
  for (int i = 0; i < hosts; ++i) {
    const std::string outer = prefix_ + "v" + std::to_string(i);
    while (!Forwarding(outer)) {
      if (std::chrono::steady_clock::now() > end) {
        why = "the bridge does not forward from " + outer;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return true;
}

void NamespaceLan::Delete(const std::string& ns) const {
  // A program of the test that outlived it (the test was killed) would
  // keep the namespace alive.
  int code = -1;
  // When the command fails, its output is not a list of pids, so nothing is killed.
  for (const std::string& pid : netkit::RunToolLines({ip_, "netns", "pids", ns}, kCommandMs, &code))
    if (code == 0 && !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos)
      kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
  std::string ignored;
  Run({"netns", "del", ns}, ignored);
}

void NamespaceLan::Remove() {
  std::string ignored;
  // A namespace's end of a link goes with it, and the bridge's end with
  // that.
  for (int i = 0; i < hosts_; ++i) Delete(Namespace(i));
  if (bridge_) Run({"link", "del", prefix_ + "b"}, ignored);
  // Makes a repeated call, as from the destructor, do nothing.
  hosts_ = 0;
  bridge_ = false;
}

std::string NamespaceLan::Address(int i) const {
  // Host 0 gets .2, host 1 gets .3.
  return "10.77." + std::to_string(subnet_) + "." + std::to_string(i + 2);
}

std::string NamespaceLan::Broadcast() const { return "10.77." + std::to_string(subnet_) + ".255"; }

std::vector<std::string> NamespaceLan::Inside(int i) const { return {ip_, "netns", "exec", Namespace(i)}; }

std::string NamespaceLan::Namespace(int i) const { return prefix_ + "-" + std::to_string(i); }

}  // namespace vrltest
