// The lobby's reply stream cut into replies: each reply ends at a NUL byte;
// a reply that a read cut in two is joined with its rest from the next
// read, up to a bound, past which the stream is taken as broken. Game-list
// entries are cut into their CR-separated fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vrl {

// A reply longer than this breaks the stream's framing.
inline constexpr size_t kMaxLobbyReply = 1024;
// The game-list entry's field separator (CR).
inline constexpr char kLobbySeparator = '\r';

class LobbySplitter {
 public:
  using ReplyHandler = std::function<void(std::string_view reply)>;
  // Hands every reply the block completes to `handler`, empty ones left
  // out; the bytes after the last NUL wait for the next block. False when
  // a reply outgrew kMaxLobbyReply: the rest of the block is not read and
  // the splitter is emptied. The handler may stop the feed by Stop().
  bool Feed(const uint8_t* data, size_t size, const ReplyHandler& handler);
  // The unfinished reply, taken out (the stream ended).
  std::string TakeRest();
  void Stop() { stopped_ = true; }
  void Clear();

 private:
  std::string carry_;
  bool stopped_ = false;
};

// Field k of a game-list entry: field 0 runs to the first separator, field
// k the text after the k-th; empty when the entry has fewer fields.
std::string_view LobbyField(std::string_view entry, size_t k);

}  // namespace vrl
