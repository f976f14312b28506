// A UDP socket on a loopback address for the network test tools: bound to
// a chosen address and port, sends whole datagrams, waits for one with a
// time limit.
#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

namespace netkit {

struct Endpoint {
  std::string ip;
  uint16_t port = 0;
  bool operator==(const Endpoint&) const = default;
  std::string Text() const { return ip + ":" + std::to_string(port); }
};

// "a.b.c.d:port" or, when a port may be left out, "a.b.c.d" (port 0).
bool ParseEndpoint(const std::string& text, bool port_required, Endpoint& out);

class UdpPort {
 public:
  UdpPort() = default;
  UdpPort(const UdpPort&) = delete;
  UdpPort& operator=(const UdpPort&) = delete;
  ~UdpPort();

  // Binds to the address and port (0: a free port); false with the reason
  // in Error() when it cannot.
  bool Open(const Endpoint& at);
  Endpoint Local() const { return local_; }
  int Fd() const { return fd_; }
  const std::string& Error() const { return error_; }

  bool SendTo(const Endpoint& to, const uint8_t* data, size_t size);
  bool SendTo(const Endpoint& to, const std::vector<uint8_t>& data) { return SendTo(to, data.data(), data.size()); }
  // Waits up to timeout_ms (0: only what is already there) for a datagram;
  // false when none came.
  bool Receive(std::vector<uint8_t>& data, Endpoint& from, int timeout_ms);

 private:
  int fd_ = -1;
  Endpoint local_;
  std::string error_;
};

// Milliseconds of a steady clock.
int64_t NowMs();

// A port that was free on the address a moment ago (for a program that
// binds it itself).
uint16_t FreePort(const std::string& ip);

}  // namespace netkit
