// net_probe: sends datagrams of the game's layout to a running game from a
// chosen loopback address and prints every reply decoded. Built with the
// tests, not installed.
#include <cstdio>
#include <string>
#include <vector>

#include "net_probe_run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  netkit::ProbeScript script;
  std::string error;
  if (!netkit::ParseProbeArgs(args, script, error)) {
    std::fprintf(stderr, "net_probe: %s\n%s", error.c_str(), netkit::ProbeUsage());
    return 2;
  }
  netkit::ProbeCounts counts;
  const bool ok = netkit::RunProbe(
      script,
      [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
      },
      counts);
  return ok ? 0 : 1;
}
