// A server's guard against joins in another host's name: a join request
// or a join as player or spectator makes the server send acknowledged
// data, resent until acknowledged, to the sender's address. A forged
// sender address would turn the server on a victim, so answers to one
// address are limited per time window, and answers to all addresses
// together per second. The table is bounded: while it is full of running
// windows, new addresses get no answer.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

inline constexpr int kJoinAnswersPerWindow = 6;
inline constexpr uint32_t kJoinWindowMs = 10000;
inline constexpr size_t kJoinGuardAddresses = 256;
inline constexpr int kJoinAnswersPerSecond = 20;

// True when the address may be answered at `now_ms` (and counts it).
bool JoinAnswerAllowed(const std::string& address, uint32_t now_ms);
void ClearJoinGuard();

}  // namespace vrl
