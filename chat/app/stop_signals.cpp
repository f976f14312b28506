/*
 * Turns SIGTERM and SIGINT into an ordinary callback on the Qt event loop: the handler writes a
 * byte to one end of a socket pair, and a notifier on the other end runs the callback.
 */
#include "chat/app/stop_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>

namespace vrl::chat {

namespace {

int g_wake[2] = {-1, -1};

// Restores errno, since the signal may land between a failed call and its check.
void OnStopSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t n = ::write(g_wake[0], &byte, 1);
  errno = saved;
}

}  // namespace

void CloseOnStopSignals(QWidget& window, std::function<void()> close) {
  // A second call does nothing: the first pair and callback stay.
  if (g_wake[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_wake) != 0) return;
  auto* notifier = new QSocketNotifier(g_wake[1], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [close = std::move(close)] {
    char bytes[16];
    // Drains the queued bytes, so several signals can share one close.
    while (::read(g_wake[1], bytes, sizeof bytes) > 0) {
    }
    close();
  });
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace vrl::chat
