// A server's guard against joins in another host's name: a join request
// or a join as player or spectator makes the server send acknowledged
// data, resent until acknowledged, to the sender's address. A forged
// sender address would turn the server on a victim, so answers are
// limited per address: one a minute to an address that has not shown it
// receives (receipt_proof.h), a few per window to one that has (and an
// address that shows it receives is no longer counted as unproven).
// Answers to unproven addresses together are also limited: a reserve that
// fills at a steady rate up to a burst, so that the first wave of a flood
// of forged senders is answered once each and then held by their own
// limits, and a newcomer still finds an answer; proven addresses do not
// draw on it. Each table is bounded; while one is full of running
// windows, new addresses of its kind get no answer.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

inline constexpr int kJoinAnswersPerWindow = 6;
inline constexpr uint32_t kJoinWindowMs = 10000;
inline constexpr size_t kJoinGuardAddresses = 256;
inline constexpr int kUnprovenJoinAnswersPerWindow = 1;
inline constexpr uint32_t kUnprovenJoinWindowMs = 60000;
inline constexpr size_t kUnprovenJoinGuardAddresses = 4096;
// The reserve of answers to unproven addresses: refilled at this many a
// second, holding at most the burst.
inline constexpr int kJoinAnswersPerSecond = 20;
inline constexpr int kJoinAnswerBurst = 1024;

// True when the address may be answered at `now_ms` (and counts it).
bool JoinAnswerAllowed(const std::string& address, uint32_t now_ms);
// The address has shown it receives: its unproven answers are forgotten.
void JoinGuardNoteProven(const std::string& address);
void ClearJoinGuard();

}  // namespace vrl
