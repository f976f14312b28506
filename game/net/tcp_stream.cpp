/*
 * Drives one non-blocking TCP socket: Connect starts the attempt, repeated Poll calls find out how
 * it ended, and Write and Read refuse with ENOTCONN until a Poll has reported kConnected. The
 * descriptor and the connected flag are the state they share. Close resets both, so the same
 * object can connect again.
 */
#include "game/net/tcp_stream.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vrl {

PosixTcpStream::~PosixTcpStream() { Close(); }

void PosixTcpStream::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  connected_ = false;
}

int PosixTcpStream::Connect(uint32_t address, uint16_t port) {
  Close();
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = address;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return error;
  }
  fd_ = fd;
  return 0;
}

StreamState PosixTcpStream::Poll(int& error) {
  error = 0;
  if (fd_ < 0) return StreamState::kClosed;
  if (connected_) return StreamState::kConnected;
  pollfd p{fd_, POLLOUT, 0};
  if (::poll(&p, 1, 0) <= 0) return StreamState::kConnecting;
  int so_error = 0;
  socklen_t len = sizeof so_error;
  // Writable means only that the attempt has ended; SO_ERROR tells success (0) from a failure such
  // as ECONNREFUSED.
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &so_error, &len) != 0) so_error = errno;
  if (so_error != 0) {
    error = so_error;
    Close();
    return StreamState::kClosed;
  }
  connected_ = true;
  return StreamState::kConnected;
}

long PosixTcpStream::Write(const uint8_t* data, size_t size, int& error) {
  error = 0;
  if (fd_ < 0 || !connected_) {
    error = ENOTCONN;
    return -1;
  }
  // MSG_NOSIGNAL turns a write to a connection the peer has closed into an EPIPE error instead of
  // a SIGPIPE, which by default ends the process.
  const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
  if (n >= 0) return static_cast<long>(n);
  if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
  error = errno;
  return -1;
}

long PosixTcpStream::Read(uint8_t* buffer, size_t capacity, int& error) {
  error = 0;
  if (fd_ < 0 || !connected_) {
    error = ENOTCONN;
    return -1;
  }
  const ssize_t n = ::recv(fd_, buffer, capacity, 0);
  if (n >= 0) return static_cast<long>(n);
  error = (errno == EWOULDBLOCK) ? EAGAIN : errno;
  return -1;
}

}  // namespace vrl
