#include "net_probe_run.h"

#include <unistd.h>

namespace netkit {

std::string ProbeCounts::Text() const {
  return "done sent=" + std::to_string(sent) + " recv=" + std::to_string(recv) + " ack=" + std::to_string(ack) +
         " probe=" + std::to_string(probe) + " plain=" + std::to_string(plain) +
         " reliable=" + std::to_string(reliable) + " other=" + std::to_string(other);
}

namespace {

constexpr int kServeMs = 30000;  // for the client's join to come

class ProbeSession {
 public:
  ProbeSession(const ProbeScript& script, const std::function<void(const std::string&)>& out, ProbeCounts& counts)
      : script_(script), out_(out), counts_(counts) {}

  bool Open() {
    if (port_.Open(script_.from)) return true;
    out_("error: " + port_.Error());
    return false;
  }

  bool Serve() { return !script_.serve.on || ServeJoin(port_, script_.to, script_.serve, NowMs() + kServeMs, out_); }

  void Send(const Bytes& d, bool show) {
    if (!port_.SendTo(script_.to, d)) out_("error: send to " + script_.to.Text() + " failed");
    ++counts_.sent;
    if (show && !script_.quiet) out_("sent " + script_.to.Text() + " " + Describe(d));
  }

  // Takes what arrives until the deadline or until enough came.
  void ListenUntil(int64_t deadline, bool drain_only = false) {
    Bytes d;
    Endpoint from;
    while (!Enough()) {
      const int64_t left = drain_only ? 0 : deadline - NowMs();
      if (left < 0) return;
      if (!port_.Receive(d, from, static_cast<int>(left))) {
        if (drain_only || NowMs() >= deadline) return;
        continue;
      }
      Take(d, from);
    }
  }

  bool Enough() const {
    return (script_.stop_after > 0 && counts_.recv >= script_.stop_after) ||
           (script_.stop_on_probe && counts_.probe > 0);
  }

 private:
  void Take(const Bytes& d, const Endpoint& from) {
    ++counts_.recv;
    const uint8_t kind = d.empty() ? 0xFF : d[0];
    if (kind == kAck) ++counts_.ack;
    else if (kind == kProbe) ++counts_.probe;
    else if (kind == kPlainBundle) ++counts_.plain;
    else if (kind == kReliableBundle) ++counts_.reliable;
    else ++counts_.other;
    if (!script_.quiet) out_("recv " + from.Text() + " " + Describe(d));
    const bool acking = script_.ack && (script_.ack_until.empty() || ::access(script_.ack_until.c_str(), F_OK) != 0);
    if (acking && kind == kReliableBundle) {
      const Bytes ack = Ack(KeyOf(d));
      port_.SendTo(from, ack);
      ++counts_.sent;
      if (!script_.quiet) out_("sent " + from.Text() + " " + Describe(ack));
    }
  }

  const ProbeScript& script_;
  const std::function<void(const std::string&)>& out_;
  ProbeCounts& counts_;
  UdpPort port_;
};

}  // namespace

bool RunProbe(const ProbeScript& script, const std::function<void(const std::string&)>& out, ProbeCounts& counts) {
  ProbeSession session(script, out, counts);
  if (!session.Open() || !session.Serve()) return false;
  for (const ProbeStep& step : script.steps) {
    switch (step.kind) {
      case ProbeStep::kSend:
        for (int i = 0; i < step.repeat; ++i) session.Send(step.datagram, true);
        break;
      case ProbeStep::kSleep:
        session.ListenUntil(NowMs() + step.ms);
        break;
      case ProbeStep::kFlood: {
        const int64_t start = NowMs();
        for (int i = 0; i < step.flood_count; ++i) {
          if (step.flood_rate > 0) session.ListenUntil(start + int64_t{i} * 1000 / step.flood_rate);
          else if (i % 50 == 49) session.ListenUntil(0, true);
          session.Send(FloodBundle(static_cast<uint32_t>(step.flood_first + i)), false);
        }
        out("sent " + script.to.Text() + " flood n=" + std::to_string(step.flood_count));
        break;
      }
    }
    if (script.gap_ms > 0) session.ListenUntil(NowMs() + script.gap_ms);
    else session.ListenUntil(0, true);
  }
  session.ListenUntil(NowMs() + script.wait_ms);
  out(counts.Text());
  return true;
}

}  // namespace netkit
