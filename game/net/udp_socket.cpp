/*
 * Opens, uses and closes one non-blocking IPv4 datagram socket, and converts addresses to and from
 * dotted text. Addresses stay in network order throughout, while callers give and get ports in
 * host order. Until Open succeeds, SendTo returns EBADF and Receive reports nothing waiting.
 */
#include "game/net/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vrl {

bool ParseDottedAddress(const std::string& text, uint32_t& address) {
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  address = a.s_addr;
  return true;
}

std::string DottedAddress(uint32_t network_order) {
  in_addr a{};
  a.s_addr = network_order;
  char text[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &a, text, sizeof text) == nullptr) return "0.0.0.0";
  return text;
}

PosixUdpSocket::~PosixUdpSocket() { Close(); }

void PosixUdpSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int PosixUdpSocket::Open(const std::string& bind_address, uint16_t port) {
  // Closed even if the new socket then fails; left open, it would make a second bind to the same
  // address and port fail with EADDRINUSE.
  Close();
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  // Parsed before the socket is created, so a bad address leaves no descriptor to close.
  if (!bind_address.empty() && !ParseDottedAddress(bind_address, local.sin_addr.s_addr)) return EADDRNOTAVAIL;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  const int on = 1;
  // LAN discovery sends to the subnet's broadcast address.
  if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  fd_ = fd;
  return 0;
}

int PosixUdpSocket::SendTo(const uint8_t* data, size_t size, uint32_t address, uint16_t port) {
  if (fd_ < 0) return EBADF;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = address;
  const ssize_t sent = ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // A datagram is sent whole or not at all, so no partial count needs handling.
  return sent < 0 ? errno : 0;
}

bool PosixUdpSocket::Receive(uint8_t* buffer, size_t capacity, size_t& size, uint32_t& address, uint16_t& port) {
  if (fd_ < 0) return false;
  for (;;) {
    sockaddr_in from{};
    // recvfrom overwrites this with the length it used, so each turn sets it again.
    socklen_t from_size = sizeof from;
    // MSG_TRUNC: the whole size of the datagram, even when only `capacity`
    // bytes of it are kept.
    const ssize_t n = ::recvfrom(fd_, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &from_size);
    if (n < 0) {
      // A refusal reported for an earlier send is no datagram: read on.
      if (errno == ECONNREFUSED || errno == EINTR) continue;
      return false;
    }
    // Zero is an empty datagram here, not a closed connection, and is delivered with size 0.
    size = static_cast<size_t>(n);
    address = from.sin_addr.s_addr;
    port = ntohs(from.sin_port);
    return true;
  }
}

}  // namespace vrl
