/*
 * Decides whether a join from an address may be answered now. A proven address is held only by its
 * own rate table, while an unproven one must pass its table and then draw on a reserve shared by
 * all such addresses. Both tables and the reserve live in one static object, and the caller passes
 * in the clock.
 */
#include "game/net/join_guard.h"

#include <algorithm>

#include "game/net/address_rate_guard.h"
#include "game/net/receipt_proof.h"

namespace vrl {

namespace {

// Answers to unproven addresses in all, in thousandths of an answer.
class AnswerReserve {
 public:
  bool Take(uint32_t now_ms) {
    if (!started_) {
      started_ = true;
      last_ms_ = now_ms;
    }
    const uint32_t gap = now_ms - last_ms_;
    // Read as signed, the unsigned gap stays right when the tick counter wraps, and a clock that
    // steps back adds nothing.
    const int64_t elapsed = static_cast<int32_t>(gap) > 0 ? gap : 0;
    last_ms_ = now_ms;
    // Milliseconds times answers per second gives thousandths of an answer: 50 ms * 20 = 1000, one
    // whole answer.
    milli_ = std::min<int64_t>(kFull, milli_ + elapsed * kJoinAnswersPerSecond);
    if (milli_ < 1000) return false;
    milli_ -= 1000;
    return true;
  }
  void Clear() { *this = AnswerReserve{}; }

 private:
  static constexpr int64_t kFull = int64_t{kJoinAnswerBurst} * 1000;
  int64_t milli_ = kFull;
  uint32_t last_ms_ = 0;
  bool started_ = false;
};

struct Guards {
  AddressRateGuard proven{kJoinAnswersPerWindow, kJoinWindowMs, kJoinGuardAddresses};
  AddressRateGuard unproven{kUnprovenJoinAnswersPerWindow, kUnprovenJoinWindowMs, kUnprovenJoinGuardAddresses};
  AnswerReserve reserve;
};

Guards& JoinGuards() {
  static Guards guards;
  return guards;
}

}  // namespace

bool JoinAnswerAllowed(const std::string& address, uint32_t now_ms) {
  Guards& g = JoinGuards();
  if (AddressProven(address)) return g.proven.Allow(address, now_ms);
  // The address's own limit first: a sender held back by it draws nothing
  // from the reserve.
  if (!g.unproven.WouldAllow(address, now_ms)) return false;
  if (!g.reserve.Take(now_ms)) return false;
  return g.unproven.Allow(address, now_ms);
}

void JoinGuardNoteProven(const std::string& address) { JoinGuards().unproven.Forget(address); }

void ClearJoinGuard() {
  Guards& g = JoinGuards();
  g.proven.Clear();
  g.unproven.Clear();
  g.reserve.Clear();
}

}  // namespace vrl
