/*
 * Wraps one IPv4 UDP socket for the test tools. Endpoints are held as dotted text with a port in
 * host order and are turned into socket addresses at each call, without any name lookup. Open must
 * succeed before datagrams can pass; afterwards Local gives the address really bound.
 */
#include "net_probe_udp.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace netkit {

namespace {

bool ToSockaddr(const Endpoint& e, sockaddr_in& sa) {
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(e.port);
  // inet_pton gives 1 only for a dotted IPv4 address, so "localhost" fails here.
  return inet_pton(AF_INET, e.ip.c_str(), &sa.sin_addr) == 1;
}

Endpoint FromSockaddr(const sockaddr_in& sa) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
  return {text, ntohs(sa.sin_port)};
}

}  // namespace

// `out` is overwritten even when the text is refused.
bool ParseEndpoint(const std::string& text, bool port_required, Endpoint& out) {
  const size_t colon = text.find(':');
  out.ip = text.substr(0, colon);
  out.port = 0;
  sockaddr_in sa;
  if (!ToSockaddr(out, sa)) return false;
  if (colon == std::string::npos) return !port_required;
  const std::string digits = text.substr(colon + 1);
  // Five digits at most keep std::stoul from overflowing; "99999" gets through here and fails the
  // range check.
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long port = std::stoul(digits);
  if (port > 65535 || (port_required && port == 0)) return false;
  out.port = static_cast<uint16_t>(port);
  return true;
}

UdpPort::~UdpPort() {
  // This also closes a socket whose bind failed, as Open leaves it in `fd_`.
  if (fd_ >= 0) close(fd_);
}

bool UdpPort::Open(const Endpoint& at) {
  sockaddr_in sa;
  if (!ToSockaddr(at, sa)) {
    error_ = "not a dotted address: " + at.ip;
    return false;
  }
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // Queries may go to a network's broadcast address.
  const int on = 1;
  if (fd_ >= 0) setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    error_ = "cannot bind " + at.Text() + ": " + std::strerror(errno);
    return false;
  }
  // Asks for the bound address back, because port 0 makes the system choose one.
  socklen_t len = sizeof sa;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
  local_ = FromSockaddr(sa);
  return true;
}

bool UdpPort::SendTo(const Endpoint& to, const uint8_t* data, size_t size) {
  sockaddr_in sa;
  if (fd_ < 0 || !ToSockaddr(to, sa)) return false;
  return sendto(fd_, data, size, 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == static_cast<ssize_t>(size);
}

bool UdpPort::Receive(std::vector<uint8_t>& data, Endpoint& from, int timeout_ms) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  // poll would take a negative timeout as endless, so it counts as 0.
  if (poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms) <= 0) return false;
  // Larger than any UDP payload, so nothing is cut off.
  data.resize(65536);
  sockaddr_in sa;
  socklen_t len = sizeof sa;
  const ssize_t n = recvfrom(fd_, data.data(), data.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sa), &len);
  if (n < 0) {
    // A refused earlier send shows up here on loopback; it is no datagram.
    data.clear();
    return false;
  }
  // An empty datagram gives n = 0 and is still a received one.
  data.resize(static_cast<size_t>(n));
  from = FromSockaddr(sa);
  return true;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

uint16_t FreePort(const std::string& ip) {
  // Its destructor frees the port again on return.
  UdpPort probe;
  if (!probe.Open({ip, 0})) return 0;
  return probe.Local().port;
}

}  // namespace netkit
