// A small IRC server for one client on loopback, written for the chat
// program's whole-program tests: it registers the client, takes its join,
// then sends whatever the test gives it and times the PONG to a PING.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace vrltest {

class LineIrcServer {
 public:
  ~LineIrcServer() {
    if (client_ >= 0) ::close(client_);
    if (listen_ >= 0) ::close(listen_);
  }

  bool Listen() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 1) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return false;
    port_ = ntohs(a.sin_port);
    return true;
  }
  int Port() const { return port_; }

  // Takes the client's connection (once).
  bool Accept(int timeoutMs = 60000) {
    if (client_ >= 0) return true;
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1) return false;
    client_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
  }

  // Takes the client's connection and registration, welcomes it as `nick`
  // and confirms its join of #vrl.
  bool Welcome(const std::string& nick, int timeoutMs = 60000) {
    if (!Accept(timeoutMs) || WaitLine("USER ", timeoutMs).empty()) return false;
    if (!Send(":irc.test 001 " + nick + " :Welcome " + nick + "\r\n:irc.test 376 " + nick + " :End of MOTD\r\n"))
      return false;
    if (WaitLine("JOIN #vrl", timeoutMs).empty()) return false;
    return Send(":" + nick + "!u@127.0.0.1 JOIN #vrl\r\n");
  }

  // Writes all of `bytes`, reading what the client says meanwhile.
  bool Send(const std::string& bytes, int timeoutMs = 600000) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t done = 0;
    while (done < bytes.size()) {
      pollfd p{client_, POLLIN | POLLOUT, 0};
      if (::poll(&p, 1, 100) < 0 || Clock::now() > end) return false;
      if (p.revents & POLLIN) Pump();
      if (p.revents & POLLOUT) {
        const ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
      }
      if (p.revents & (POLLERR | POLLHUP)) return false;
    }
    return true;
  }

  // Sends PING with `token` and waits for its PONG: the seconds it took,
  // or a negative number when none came within timeoutMs.
  double PingSeconds(const std::string& token, int timeoutMs) {
    const auto start = Clock::now();
    if (!Send("PING :" + token + "\r\n")) return -1;
    if (WaitLine("PONG", timeoutMs, token).empty()) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  // The next line from the client holding `part` (and `also`), or empty.
  std::string WaitLine(const std::string& part, int timeoutMs, const std::string& also = {}) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      for (size_t nl; (nl = input_.find('\n')) != std::string::npos;) {
        const std::string line = input_.substr(0, nl);
        input_.erase(0, nl + 1);
        if (line.find(part) != std::string::npos && line.find(also) != std::string::npos) return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return {};
      pollfd p{client_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) == 1 && !Pump()) return {};
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool Pump() {
    char buf[65536];
    const ssize_t n = ::recv(client_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) input_.append(buf, static_cast<size_t>(n));
    return n > 0;
  }

  int listen_ = -1;
  int client_ = -1;
  int port_ = 0;
  std::string input_;
};

}  // namespace vrltest
