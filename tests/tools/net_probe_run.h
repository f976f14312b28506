// Runs a probe script: sends its steps in order from its own socket,
// listens between and after them, and writes one line per datagram.
#pragma once
#include <functional>
#include <string>

#include "net_probe_script.h"

namespace netkit {

struct ProbeCounts {
  int sent = 0, recv = 0, ack = 0, probe = 0, plain = 0, reliable = 0, other = 0;
  std::string Text() const;
};

// Writes lines through `out`; false (with a line "error: ...") when the
// socket cannot be opened.
bool RunProbe(const ProbeScript& script, const std::function<void(const std::string&)>& out, ProbeCounts& counts);

}  // namespace netkit
