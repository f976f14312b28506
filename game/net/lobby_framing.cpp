/*
 * Cuts the byte stream into replies, with the unfinished one carried from block to block, and
 * picks single fields out of an entry.
 */
#include "game/net/lobby_framing.h"

namespace vrl {

bool LobbySplitter::Feed(const uint8_t* data, size_t size, const ReplyHandler& handler) {
  stopped_ = false;
  for (size_t i = 0; i < size && !stopped_; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c != '\0') {
      // A reply of 1024 bytes still passes; the 1025th byte before a NUL breaks the framing.
      if (carry_.size() >= kMaxLobbyReply) {
        Clear();
        return false;
      }
      carry_.push_back(c);
      continue;
    }
    if (carry_.empty()) continue;
    // Moved to a local first, because the handler may call Clear, which would otherwise empty the
    // text its view points at.
    const std::string reply = std::move(carry_);
    carry_.clear();
    handler(reply);
  }
  return true;
}

std::string LobbySplitter::TakeRest() {
  std::string rest = std::move(carry_);
  carry_.clear();
  return rest;
}

void LobbySplitter::Clear() {
  carry_.clear();
  stopped_ = false;
}

std::string_view LobbyField(std::string_view entry, size_t k) {
  size_t start = 0;
  for (size_t n = 0; n < k; ++n) {
    const size_t sep = entry.find(kLobbySeparator, start);
    if (sep == std::string_view::npos) return {};
    start = sep + 1;
  }
  const size_t end = entry.find(kLobbySeparator, start);
  return entry.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace vrl
