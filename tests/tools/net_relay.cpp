// net_relay: a seeded lossy UDP relay between a client and a target for the
// network tests: loses, duplicates, delays and reorders datagrams and
// prints what it did at the end. Built with the tests, not installed.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "net_relay_run.h"

namespace {
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  netkit::RelayConfig config;
  std::string error;
  if (!netkit::ParseRelayArgs(args, config, error)) {
    std::fprintf(stderr, "net_relay: %s\n%s", error.c_str(), netkit::RelayUsage());
    return 2;
  }
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  const bool ok = netkit::RunRelay(config, g_stop, [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  return ok ? 0 : 1;
}
