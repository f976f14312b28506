/*
 * Carries a console line from a client to its server and the printed lines back. On the client,
 * CmdRcon cuts out the line, RconCommand packs it with the password and OnRconReply prints each
 * answer. On the server, OnRcon hands the text to RconReceived, which consults the failure count,
 * splits off the password, runs the line and answers through RconSend. The failure counts sit in
 * one guard shared by all requests, and RegisterRemoteConsole must run before the word or the
 * messages reach this code.
 */
#include "game/net/remote_console.h"

#include <algorithm>
#include <vector>

#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/net/address_rate_guard.h"
#include "game/net/message_dispatch.h"
#include "game/platform/power_timer.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

AddressRateGuard& FailureGuard() {
  static AddressRateGuard guard(kRconFailuresPerWindow, kRconWindowMs, kRconGuardAddresses);
  return guard;
}

// "rcon" with the rest of the working copy after the word and its blank.
void CmdRcon(const ConsoleLine& line) {
  if (line.word1.empty()) {
    ConsolePrint("Usage: rcon <command>");
    return;
  }
  // For "rcon say hello" the word is at 0 and rest is 0 + 4 + 1 = 5, which leaves "say hello".
  // Cutting from the working copy keeps the spacing between the later words. A word that is not
  // found puts rest at the end, giving an empty line.
  const size_t word = line.work.find(line.word0);
  const size_t rest = word == std::string::npos ? line.work.size() : word + line.word0.size() + 1;
  RconCommand(rest < line.work.size() ? line.work.substr(rest) : std::string());
}

void OnRcon(const RconMsg& msg, const Sender& from) { RconReceived(msg.text.View(), from.address, from.port); }

void OnRconReply(const RconReplyMsg& msg, const Sender&) { ConsolePrint("^3RCON: ^7" + std::string(msg.text.View())); }

}  // namespace

// Differences are gathered in diff with no early exit, the shorter text being padded with zeros.
// The length test is needed as well, since a padded zero would otherwise equal a real zero byte at
// the end. Two empty texts match, so RconReceived has to test for empty ones itself.
bool RconPasswordMatches(std::string_view given, std::string_view expected) {
  const std::string a = LowerCase(given), b = LowerCase(expected);
  const size_t longest = std::max(a.size(), b.size());
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < longest; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

void RconCommand(const std::string& line) {
  if (NetworkRole() != NetRole::kClient) {
    ConsolePrint("Only clients can use rcon");
    return;
  }
  const std::string& password = Vars().rconpassword;
  if (password.empty()) {
    ConsolePrint("No rcon password set");
    return;
  }
  RconMsg msg;
  if (!msg.Set(password, line)) {
    ConsolePrint("WARNING: network queued size too big");
    return;
  }
  SendToHost(msg);
}

void RconSend(std::string_view text, const std::string& address, uint16_t port) {
  RconReplyMsg reply;
  // An overlong line is dropped whole with a warning on this machine; the requester does not get a
  // shortened one.
  if (text.size() > RconReplyMsg::kMaxText) {
    ConsolePrint("WARNING: network queued size too big");
    return;
  }
  reply.text.Assign(text);
  SendToAddress(address, port, reply);
}

void RconReceived(std::string_view text, const std::string& address, uint16_t port) {
  if (NetworkRole() != NetRole::kServer) return;
  const uint32_t now = GetTickCount();
  auto& guard = FailureGuard();
  // Tested before the password is looked at, so even a right one goes unanswered until the window
  // ends.
  if (guard.Exhausted(address, now)) {
    TraceDrop(address, port, "remote console refused to this address for a while");
    return;
  }
  // Only the first carriage return divides the text; later ones stay in the line. Without any, the
  // password is empty and the request counts as a failure.
  const size_t cr = text.find('\r');
  const std::string_view given = cr == std::string_view::npos ? std::string_view{} : text.substr(0, cr);
  const std::string_view line = cr == std::string_view::npos ? text : text.substr(cr + 1);
  const std::string& expected = Vars().rconpassword;
  // Both tests run whatever the first says, so the answer takes as long
  // for an unset password as for a wrong one.
  const bool matches = RconPasswordMatches(given, expected);
  if (expected.empty() || given.empty() || !matches) {
    // Counted also when this server has no password set. A later success does not take failures
    // back.
    guard.Count(address, now);
    RconSend("Invalid rcon password or server's rcon is not set.", address, port);
    return;
  }
  const uint64_t before = ConsoleLinesPrinted();
  const size_t history_before = ConsoleHistorySize();
  ConsoleExecuteLine(std::string(line));
  // A line that cleared the history leaves nothing to send.
  if (ConsoleHistorySize() < history_before) return;
  const uint64_t printed = ConsoleLinesPrinted() - before;
  // The history may hold fewer lines than were printed. With 4 printed and kept, i runs 3 to 0: 3
  // is the echo and is skipped, then 2, 1 and 0 go out oldest first. With 200 printed and 100
  // kept, i starts at 99 and nothing is skipped, as the echo is already gone.
  const size_t kept = static_cast<size_t>(std::min<uint64_t>(printed, ConsoleHistorySize()));
  // The oldest new line is the echo; the newer ones are the command's.
  std::vector<std::string> lines;
  for (size_t i = kept; i-- > 0;) {
    if (i + 1 == printed) continue;
    lines.push_back(ConsoleHistoryLine(i));
  }
  // Sending waits until all lines are copied, because RconSend may print a warning itself and so
  // shift the history the loop above reads by index.
  for (const std::string& l : lines) RconSend(l, address, port);
}

void RegisterRemoteConsole() {
  RegisterConsoleCommand("rcon", CmdRcon);
  RegisterMessageHandler(OnRcon);
  RegisterMessageHandler(OnRconReply);
}

void ClearRconGuard() { FailureGuard().Clear(); }

}  // namespace vrl
