#include "game/net/join_guard.h"

#include <algorithm>
#include <vector>

namespace vrl {

namespace {

struct GuardEntry {
  std::string address;
  uint32_t window_start = 0;
  int answers = 0;
};

std::vector<GuardEntry>& Entries() {
  static std::vector<GuardEntry> entries;
  return entries;
}

}  // namespace

bool JoinAnswerAllowed(const std::string& address, uint32_t now_ms) {
  auto& entries = Entries();
  auto it = std::find_if(entries.begin(), entries.end(), [&](const GuardEntry& e) { return e.address == address; });
  if (it == entries.end()) {
    if (entries.size() >= kJoinGuardAddresses) {
      entries.erase(std::min_element(entries.begin(), entries.end(), [](const GuardEntry& a, const GuardEntry& b) {
        return a.window_start < b.window_start;
      }));
    }
    entries.push_back(GuardEntry{address, now_ms, 0});
    it = entries.end() - 1;
  }
  if (now_ms - it->window_start >= kJoinWindowMs) {
    it->window_start = now_ms;
    it->answers = 0;
  }
  if (it->answers >= kJoinAnswersPerWindow) return false;
  ++it->answers;
  return true;
}

void ClearJoinGuard() { Entries().clear(); }

}  // namespace vrl
