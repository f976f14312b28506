/*
 * Spaces out the runs of one callback, with a single-shot timer covering the rest of the interval.
 */
#include "chat/window/paced_update.h"

namespace vrl::chat {

TPacedUpdate::TPacedUpdate(int intervalMs, std::function<void()> run) : run_(std::move(run)), intervalMs_(intervalMs) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { RunPending(); });
}

void TPacedUpdate::Request() {
  pending_ = true;
  if (timer_.isActive()) return;
  // With an interval of 250 ms and the last run 100 ms ago, the timer waits 150 ms.
  const qint64 since = last_.isValid() ? last_.elapsed() : intervalMs_;
  if (since >= intervalMs_) RunPending();
  else timer_.start(static_cast<int>(intervalMs_ - since));
}

void TPacedUpdate::RunPending() {
  if (!pending_) return;
  // Cleared before run_, so a Request made inside the callback is not lost.
  pending_ = false;
  timer_.stop();
  last_.restart();
  run_();
}

}  // namespace vrl::chat
