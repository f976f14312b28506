#include "common/qt/display_watch.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "common/display_check.h"

namespace vrl {
namespace {

// One message Qt gave while held, with copies of what its context points at.
struct HeldMessage {
  QtMsgType type;
  std::string file, function, category;
  int line;
  QString text;
};

// The most messages held; later ones are dropped (Qt gives a few at start).
constexpr size_t kHeldMost = 256;

struct WatchState {
  std::mutex mutex;
  std::string program;
  bool needs_display = false;
  QtMessageHandler previous = nullptr;
  std::vector<HeldMessage> held;
};

WatchState& State() {
  static WatchState s;
  return s;
}

void PassOn(QtMessageHandler to, const HeldMessage& m) {
  if (to == nullptr) return;
  const QMessageLogContext context(m.file.empty() ? nullptr : m.file.c_str(), m.line,
                                   m.function.empty() ? nullptr : m.function.c_str(),
                                   m.category.empty() ? nullptr : m.category.c_str());
  to(m.type, context, m.text);
}

HeldMessage Copy(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  return {type,
          context.file ? context.file : "",
          context.function ? context.function : "",
          context.category ? context.category : "",
          context.line,
          text};
}

// Qt's first warning while held: what went wrong, in Qt's words (its fatal
// message only says that no platform could be opened, and to reinstall).
// Its platform layer's own (categories "qt.qpa...") comes first: others may
// come before it that say nothing of the display (a runtime directory not
// set, say).
std::string FirstWarning(const std::vector<HeldMessage>& held) {
  const auto warning = [](const HeldMessage& m) { return m.type == QtWarningMsg || m.type == QtCriticalMsg; };
  for (const auto& m : held)
    if (warning(m) && m.category.rfind("qt.qpa", 0) == 0) return m.text.toStdString();
  for (const auto& m : held)
    if (warning(m)) return m.text.toStdString();
  return {};
}

// The platform plug-in Qt could not find, when that is why it gives up
// (`fatal`, that no platform could be opened): every platform it tried had
// no plug-in (none was found and then failed to open, which Qt notes as a
// plug-in it could not load "even though it was found"). Empty otherwise.
std::string MissingPlugIn(const std::vector<HeldMessage>& held, const QString& fatal) {
  if (!fatal.contains(QStringLiteral("no Qt platform plugin could be initialized"))) return {};
  std::string missing;
  for (const auto& m : held) {
    const std::string text = m.text.toStdString();
    if (text.rfind("Could not load the Qt platform plugin ", 0) == 0) return {};
    if (missing.empty()) missing = QtMissingPlatformPlugIn(text);
  }
  return missing;
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  WatchState& s = State();
  std::unique_lock lock(s.mutex);
  if (type != QtFatalMsg) {
    if (s.held.size() < kHeldMost) s.held.push_back(Copy(type, context, text));
    return;
  }
  const std::string missing = MissingPlugIn(s.held, text);
  if (!missing.empty() || s.needs_display) {
    // Qt has no plug-in for the platform asked for, or could not open the
    // display its platform needs.
    const std::string line = missing.empty() ? QtDisplayFailedLine(s.program, FirstWarning(s.held))
                                             : QtPlugInMissingLine(s.program, missing);
    std::fprintf(stderr, "%s\n", line.c_str());
    // Nothing is set up yet that an exit would need to take down, and the
    // half-built application object is not to be torn down.
    std::_Exit(1);
  }
  // A fatal message of another kind: everything goes out as Qt would have
  // written it, and Qt ends the program.
  const std::vector<HeldMessage> held = std::move(s.held);
  s.held.clear();
  const QtMessageHandler previous = s.previous;
  lock.unlock();
  for (const auto& m : held) PassOn(previous, m);
  PassOn(previous, Copy(type, context, text));
}

}  // namespace

QtDisplayWatch::QtDisplayWatch(std::string_view program, int argc, char** argv) {
  WatchState& s = State();
  std::lock_guard lock(s.mutex);
  s.program = program;
  s.needs_display = QtPlatformNeedsDisplay(argc, argv);
  s.held.clear();
  s.previous = qInstallMessageHandler(Hold);
  watching_ = true;
}

QtDisplayWatch::~QtDisplayWatch() { Release(); }

void QtDisplayWatch::Release() {
  if (!watching_) return;
  watching_ = false;
  WatchState& s = State();
  std::unique_lock lock(s.mutex);
  qInstallMessageHandler(s.previous);
  std::vector<HeldMessage> held = std::move(s.held);
  s.held.clear();
  const QtMessageHandler previous = s.previous;
  lock.unlock();
  for (const auto& m : held) PassOn(previous, m);
}

}  // namespace vrl
