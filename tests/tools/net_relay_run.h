// The lossy relay between one client and a target: datagrams that reach
// the listening address go on to the target from the relay's second
// address; the target's answers go back to the last client that sent.
// Each direction has its own plan (seed and seed + 1).
#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "net_probe_udp.h"
#include "net_probe_wire.h"
#include "net_relay_pick.h"
#include "net_relay_plan.h"

namespace netkit {

struct RelayConfig {
  Endpoint listen;  // where the client sends
  Endpoint via;     // the relay's address towards the target (port 0: any)
  Endpoint target;
  RelayRates rates;
  PickRule pick;
  int duration_ms = 0;  // 0: until stopped
};

// Command line: --listen IP:PORT --target IP:PORT [--via IP[:PORT]]
// [--drop R] [--dup R] [--reorder R] [--delay MS] [--hold MS] [--seed N]
// [--pick KIND [--pick-acks-lost N] [--pick-late MS]] [--duration MS].
// false with the reason in `error`.
bool ParseRelayArgs(const std::vector<std::string>& args, RelayConfig& config, std::string& error);
const char* RelayUsage();

// Runs until the duration ends or `stop` is set. Writes a line
// "relay listen=IP:PORT via=IP:PORT target=IP:PORT" once both sockets are
// bound, and at the end one line per direction:
// "to-target in=.. out=.. dropped=.. duplicated=.. held=.." and "to-client ...".
// The picked bundle's fate is told as it happens: "picked crc=.. len=..",
// "picked ack lost", "picked ack passed" (each acknowledgement of it from
// the target that goes on) and "picked late copy sent".
bool RunRelay(const RelayConfig& config, const std::atomic<bool>& stop,
              const std::function<void(const std::string&)>& out);

}  // namespace netkit
