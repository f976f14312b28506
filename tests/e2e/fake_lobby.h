// A small lobby for the whole-program tests: a TCP listener on a loopback
// address, served by a thread, that takes one connection at a time, keeps
// every request line it reads, and writes the replies a test gives it, each
// piece with a write of its own. It can end a connection cleanly or with a
// reset.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vrltest {

class FakeLobby {
 public:
  ~FakeLobby() { Stop(); }

  // Listens on ip, on a free port; false when it cannot.
  bool Start(const std::string& ip) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return false;
    const int on = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    if (::inet_pton(AF_INET, ip.c_str(), &at.sin_addr) != 1) return false;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listen_fd_, 4) != 0)
      return false;
    socklen_t len = sizeof at;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&at), &len);
    port_ = ntohs(at.sin_port);
    running_ = true;
    thread_ = std::thread([this] { Serve(); });
    return true;
  }
  uint16_t Port() const { return port_; }

  void Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    if (conn_fd_ >= 0) ::close(conn_fd_);
    if (listen_fd_ >= 0) ::close(listen_fd_);
    conn_fd_ = listen_fd_ = -1;
  }

  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  int Connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
  }
  bool Connected() {
    std::lock_guard<std::mutex> lock(mutex_);
    return conn_fd_ >= 0;
  }
  // Waits until request `text` was read (from position `from` on).
  bool WaitForRequest(const std::string& text, int timeout_ms, size_t from = 0) {
    return WaitUntil(timeout_ms, [&] {
      const std::vector<std::string> r = Requests();
      for (size_t i = from; i < r.size(); ++i)
        if (r[i] == text) return true;
      return false;
    });
  }
  bool WaitForClose(int timeout_ms) {
    return WaitUntil(timeout_ms, [&] { return !Connected() && Connections() > 0; });
  }
  bool WaitForConnection(int timeout_ms) {
    return WaitUntil(timeout_ms, [&] { return Connected(); });
  }

  // Each piece is one write to the connection.
  bool Send(const std::vector<std::string>& pieces) {
    for (const std::string& p : pieces) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (conn_fd_ < 0 || ::send(conn_fd_, p.data(), p.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(p.size()))
          return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // Ends the connection with a reset instead of a clean close.
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (conn_fd_ < 0) return;
    const linger hard{1, 0};
    ::setsockopt(conn_fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(conn_fd_);
    conn_fd_ = -1;
  }

 private:
  template <typename Pred>
  static bool WaitUntil(int timeout_ms, Pred pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return pred();
  }

  void Serve() {
    std::string pending;
    while (running_) {
      int conn = -1;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        conn = conn_fd_;
      }
      pollfd p{conn >= 0 ? conn : listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      if (conn < 0) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::lock_guard<std::mutex> lock(mutex_);
        conn_fd_ = fd;
        ++connections_;
        pending.clear();
        continue;
      }
      char buffer[1024];
      const ssize_t n = ::recv(conn, buffer, sizeof buffer, MSG_DONTWAIT);
      std::lock_guard<std::mutex> lock(mutex_);
      if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (conn_fd_ == conn) {
          ::close(conn_fd_);
          conn_fd_ = -1;
        }
        continue;
      }
      pending.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = pending.find("\r\n")) != std::string::npos; pending.erase(0, end + 2))
        requests_.push_back(pending.substr(0, end));
    }
  }

  int listen_fd_ = -1;
  int conn_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> running_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  int connections_ = 0;
};

// A reply as the lobby ends it: the final character and the NUL.
inline std::string LobbyReply(const std::string& text) { return text + "?" + std::string(1, '\0'); }

}  // namespace vrltest
