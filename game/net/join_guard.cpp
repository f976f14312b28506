#include "game/net/join_guard.h"

#include "game/net/address_rate_guard.h"

namespace vrl {

namespace {

AddressRateGuard& Guard() {
  static AddressRateGuard guard(kJoinAnswersPerWindow, kJoinWindowMs, kJoinGuardAddresses, kJoinAnswersPerSecond);
  return guard;
}

}  // namespace

bool JoinAnswerAllowed(const std::string& address, uint32_t now_ms) { return Guard().Allow(address, now_ms); }

void ClearJoinGuard() { Guard().Clear(); }

}  // namespace vrl
