/*
 * Reads the relay's command line and runs the relay as one single-threaded loop. An arriving
 * datagram gets its fate from its direction's plan, and its copies wait in one queue, ordered by
 * due time, that serves both directions. A pass of the loop first sends what is due, then polls
 * both sockets no longer than the next due time allows, then reads at most one datagram from each.
 * The picked bundle's late copy and its lost acknowledgements bypass the plans, so they neither
 * enter the counts nor shift the seeded fates.
 */
#include "net_relay_run.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <queue>
#include <type_traits>
#include <vector>

namespace netkit {

namespace {

struct Pending {
  int64_t due;
  long order;  // keeps copies due at the same moment in arrival order
  bool to_target;
  bool late = false;  // the picked bundle's late copy
  Bytes data;
  // Used through std::greater, so the top of the queue is the earliest due; of two copies due at
  // 105, order 3 leaves before order 4.
  bool operator>(const Pending& o) const { return due != o.due ? due > o.due : order > o.order; }
};

bool ParseCount(const std::string& text, long long lo, long long hi, long long& out) {
  // Eighteen digits stay below the long long maximum, so atoll cannot overflow; a sign is no
  // digit, so "-1" is refused.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::atoll(text.c_str());
  return out >= lo && out <= hi;
}

// A message kind: two hex digits.
bool ParseKind(const std::string& text, int& out) {
  Bytes b;
  if (text.size() != 2 || !ParseHex(text, b)) return false;
  out = b[0];
  return true;
}

}  // namespace

const char* RelayUsage() {
  return "usage: net_relay --listen IP:PORT --target IP:PORT [--via IP[:PORT]] [--drop R] [--dup R]\n"
         "                 [--reorder R] [--delay MS] [--hold MS] [--seed N]\n"
         "                 [--pick KIND [--pick-acks-lost N] [--pick-late MS]] [--duration MS]\n"
         "Forwards datagrams from the listening address to the target and the target's answers back,\n"
         "losing, duplicating and holding back the given shares (0..1) as the seed decides.\n"
         "--pick: the first acknowledged bundle to the target carrying a message of kind KIND (hex)\n"
         "  loses its first N acknowledgements back and goes to the target again MS later.\n"
         "Prints \"relay listen=.. via=.. target=..\" when ready, and the counts of each direction at the end.\n";
}

// Options come in pairs, and a repeated one overwrites the earlier. config is changed along the
// way: on failure it keeps what was already read, and options not named keep the caller's values,
// except via.
bool ParseRelayArgs(const std::vector<std::string>& args, RelayConfig& config, std::string& error) {
  const auto fail = [&error](const std::string& why) {
    error = why;
    return false;
  };
  bool have_listen = false, have_target = false, have_via = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) return fail("missing value after " + a);
    const std::string& v = args[++i];
    // n is checked before dst is written, so a refused value leaves dst alone; the limits passed
    // for int fields fit an int.
    const auto whole = [&v](long long hi, auto& dst) {
      long long n = 0;
      if (!ParseCount(v, 0, hi, n)) return false;
      dst = static_cast<std::remove_reference_t<decltype(dst)>>(n);
      return true;
    };
    bool ok = true;
    if (a == "--listen") ok = have_listen = ParseEndpoint(v, false, config.listen);
    else if (a == "--target") ok = have_target = ParseEndpoint(v, true, config.target);
    else if (a == "--via") ok = have_via = ParseEndpoint(v, false, config.via);
    else if (a == "--drop") ok = ParseRate(v, config.rates.drop);
    else if (a == "--dup") ok = ParseRate(v, config.rates.duplicate);
    else if (a == "--reorder") ok = ParseRate(v, config.rates.reorder);
    else if (a == "--delay") ok = whole(60000, config.rates.delay_ms);
    else if (a == "--hold") ok = whole(60000, config.rates.hold_ms);
    else if (a == "--seed") ok = whole(1ll << 62, config.rates.seed);
    else if (a == "--duration") ok = whole(3600000, config.duration_ms);
    else if (a == "--pick") ok = ParseKind(v, config.pick.kind);
    else if (a == "--pick-acks-lost") ok = whole(1000, config.pick.acks_lost);
    else if (a == "--pick-late") ok = whole(60000, config.pick.late_ms);
    else return fail("unknown option " + a);
    if (!ok) return fail("bad value for " + a + ": " + v);
  }
  if (!have_listen || !have_target) return fail("--listen and --target are required");
  if (!have_via) config.via = {config.listen.ip, 0};
  return true;
}

bool RunRelay(const RelayConfig& config, const std::atomic<bool>& stop,
              const std::function<void(const std::string&)>& out) {
  UdpPort client_side, target_side;
  if (!client_side.Open(config.listen) || !target_side.Open(config.via)) {
    out("error: " + (client_side.Error().empty() ? target_side.Error() : client_side.Error()));
    return false;
  }
  out("relay listen=" + client_side.Local().Text() + " via=" + target_side.Local().Text() +
      " target=" + config.target.Text());
  RelayRates back_rates = config.rates;
  // With the same seed, the nth datagram of both directions would meet the same draws.
  back_rates.seed = config.rates.seed + 1;
  RelayPlan to_target_plan(config.rates), to_client_plan(back_rates);
  RelayCounts to_target, to_client;
  BundlePick pick(config.pick);
  std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> queue;
  Endpoint client;
  bool have_client = false;
  long order = 0;
  const int64_t end = config.duration_ms > 0 ? NowMs() + config.duration_ms : INT64_MAX;

  const auto take = [&](bool towards_target, const Bytes& data) {
    const Fate fate = (towards_target ? to_target_plan : to_client_plan).Next(towards_target ? to_target : to_client);
    // A dropped datagram has no delays, so nothing is queued for it.
    for (int d : fate.delays_ms) queue.push({NowMs() + d, order++, towards_target, false, data});
  };
  Bytes data;
  Endpoint from;
  while (!stop && NowMs() < end) {
    const int64_t now = NowMs();
    while (!queue.empty() && queue.top().due <= now) {
      const Pending& p = queue.top();
      if (p.to_target) target_side.SendTo(config.target, p.data);
      else if (have_client) client_side.SendTo(client, p.data);
      if (p.late) out("picked late copy sent");
      // p refers into the queue, so it must not be used after this.
      queue.pop();
    }
    // Waits 50 ms at most so that stop is noticed; a copy due in 12 ms cuts the wait to 12.
    int64_t wait = std::min<int64_t>(end - now, 50);
    if (!queue.empty()) wait = std::min(wait, queue.top().due - now);
    pollfd fds[2] = {{client_side.Fd(), POLLIN, 0}, {target_side.Fd(), POLLIN, 0}};
    // end can pass between the loop's check and the reading of now, and a negative timeout would
    // make poll block without limit.
    if (poll(fds, 2, static_cast<int>(std::max<int64_t>(wait, 0))) <= 0) continue;
    if ((fds[0].revents & POLLIN) && client_side.Receive(data, from, 0)) {
      client = from;
      have_client = true;
      // Asked before the plan decides, so the bundle counts as picked, and its late copy is
      // queued, even when take then drops this first arrival.
      if (pick.PickedFirst(data)) {
        const BundleKey key = KeyOf(data);
        char text[48];
        std::snprintf(text, sizeof text, "picked crc=%08x len=%u", key.crc, key.length);
        out(text);
        if (config.pick.late_ms > 0) queue.push({NowMs() + config.pick.late_ms, order++, true, true, data});
      }
      take(true, data);
    }
    // Only the target's own datagrams go back.
    if ((fds[1].revents & POLLIN) && target_side.Receive(data, from, 0) && from == config.target) {
      const BundlePick::Back back = pick.TowardsClient(data);
      if (back == BundlePick::Back::kAckLost) {
        out("picked ack lost");
      } else {
        // Passed means handed to the plan, which can still drop it.
        if (back == BundlePick::Back::kAckPassed) out("picked ack passed");
        take(false, data);
      }
    }
  }
  out("to-target " + to_target.Text());
  out("to-client " + to_client.Text());
  return true;
}

}  // namespace netkit
