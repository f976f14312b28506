// A scripted byte stream in place of the lobby's TCP connection: what the
// client writes is kept in Stream().written, what a test puts in
// Stream().reads is what it reads, and the connect's progress and failures
// follow the script.
#pragma once
#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>

#include "game/net/tcp_stream.h"

namespace vrltest {

// One read's outcome: bytes, the end of the stream, or an error.
struct ReadStep {
  std::string bytes;
  int error = 0;
  bool end = false;
};

struct StreamScript {
  int connect_error = 0;
  int polls_until_connected = 0;  // -1: never
  int connect_failure = 0;        // the connect fails with this once polled
  std::string written;
  std::deque<ReadStep> reads;
  int connects = 0;
  bool closed = false;
};

inline StreamScript& Stream() {
  static StreamScript s;
  return s;
}

class ScriptedStream final : public vrl::ByteStream {
 public:
  int Connect(uint32_t, uint16_t) override {
    ++Stream().connects;
    return Stream().connect_error;
  }
  void Close() override { Stream().closed = true; }
  vrl::StreamState Poll(int& error) override {
    error = 0;
    auto& s = Stream();
    if (s.connect_failure != 0) {
      error = s.connect_failure;
      return vrl::StreamState::kClosed;
    }
    if (s.polls_until_connected < 0) return vrl::StreamState::kConnecting;
    if (s.polls_until_connected > 0) {
      --s.polls_until_connected;
      return vrl::StreamState::kConnecting;
    }
    return vrl::StreamState::kConnected;
  }
  long Write(const uint8_t* data, size_t size, int& error) override {
    error = 0;
    Stream().written.append(reinterpret_cast<const char*>(data), size);
    return static_cast<long>(size);
  }
  long Read(uint8_t* buffer, size_t capacity, int& error) override {
    error = 0;
    auto& reads = Stream().reads;
    if (reads.empty()) {
      error = EAGAIN;
      return -1;
    }
    ReadStep& step = reads.front();
    if (step.end) {
      reads.pop_front();
      return 0;
    }
    if (step.error != 0) {
      error = step.error;
      reads.pop_front();
      return -1;
    }
    const size_t n = std::min(capacity, step.bytes.size());
    std::copy_n(step.bytes.begin(), n, buffer);
    step.bytes.erase(0, n);
    if (step.bytes.empty()) reads.pop_front();
    return static_cast<long>(n);
  }
};

}  // namespace vrltest
