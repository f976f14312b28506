// The remote console: a client sends its rconpassword setting and a console
// line to its server; the server checks the password, runs the line as if
// typed at its console and answers with the lines it printed, one message
// each. A server refuses every request while it has no password, answers
// a wrong one with one refusal line, and stops answering an address that
// failed too often until its window has passed. The password is never
// printed, traced or run.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vrl {

// Failed requests an address may make in one window before the server
// drops its requests unanswered until the window ends.
inline constexpr int kRconFailuresPerWindow = 5;
inline constexpr uint32_t kRconWindowMs = 300000;
inline constexpr size_t kRconGuardAddresses = 256;

// The "rcon" word's work on a client: sends the line with the password.
void RconCommand(const std::string& line);
// The server's handling of one request's text from a sender.
void RconReceived(std::string_view text, const std::string& address, uint16_t port);
// Sends one printed line back to the requester.
void RconSend(std::string_view text, const std::string& address, uint16_t port);

// Whether two passwords are the same when both are taken in lower case; the
// time taken depends only on their lengths.
bool RconPasswordMatches(std::string_view given, std::string_view expected);

// The word and the two message handlers.
void RegisterRemoteConsole();
void ClearRconGuard();

}  // namespace vrl
