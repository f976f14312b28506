// An update of the window that runs at most once per interval: the first
// request after a quiet interval runs at once, the requests that follow
// within it are gathered into one run at its end. A burst of thousands of
// lines then redraws a few times a second instead of once per line.
#pragma once
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace vrl::chat {

class TPacedUpdate {
 public:
  TPacedUpdate(int intervalMs, std::function<void()> run);
  void Request();
  // Runs a pending update now (for readers that need the window as it
  // will be).
  void RunPending();
  bool Pending() const { return pending_; }

 private:
  std::function<void()> run_;
  QTimer timer_;
  QElapsedTimer last_;
  int intervalMs_;
  bool pending_ = false;
};

}  // namespace vrl::chat
