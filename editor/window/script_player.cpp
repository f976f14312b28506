#include "editor/window/script_player.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <cstdlib>

#include "common/file_paths.h"
#include "common/key_codes.h"
#include "common/read_status.h"
#include "editor/window/key_map.h"
#include "editor/window/main_window.h"

namespace vrl::editor {

namespace {

bool ParseCount(const std::string& text, int& out) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  out = std::stoi(text);
  return true;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

Qt::KeyboardModifier ModifierOf(int code) {
  switch (GenericKeyCode(code)) {
    case kKeyShift:
      return Qt::ShiftModifier;
    case kKeyCtrl:
      return Qt::ControlModifier;
    case kKeyAlt:
      return Qt::AltModifier;
    default:
      return Qt::NoModifier;
  }
}

// The main menu's item of this text, in any menu or submenu.
QAction* MenuItem(QWidget* menu, const QString& text) {
  for (QAction* a : menu->actions()) {
    if (a->menu() != nullptr) {
      if (QAction* inner = MenuItem(a->menu(), text)) return inner;
    } else if (a->text() == text) {
      return a;
    }
  }
  return nullptr;
}

// The character a letter or digit key types, as a keyboard gives it.
QString TypedText(int qt_key, Qt::KeyboardModifiers modifiers) {
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return QString(QChar('0' + (qt_key - Qt::Key_0)));
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) {
    const char base = (modifiers & Qt::ShiftModifier) ? 'A' : 'a';
    return QString(QChar(base + (qt_key - Qt::Key_A)));
  }
  return {};
}

// Runs the item from the event loop rather than from the script's tick: a
// dialog it opens runs a loop of its own, in which the script's clock must
// go on to play the keys meant for the dialog.
void TriggerLater(QAction* item) { QMetaObject::invokeMethod(item, &QAction::trigger, Qt::QueuedConnection); }

}  // namespace

ScriptPlayer::ScriptPlayer(TForm1& form, std::string shot_dir) : form_(form), shot_dir_(std::move(shot_dir)) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(20);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
}

bool ScriptPlayer::Configure(std::string& error) {
  if (const std::string path = Env("VRL_INPUT_SCRIPT"); !path.empty()) {
    std::string text;
    if (ReadRegularFileStatus(path, text, kMaxScriptBytes) != ReadStatus::kOk) {
      error = "cannot read the input script " + path;
      return false;
    }
    script_ = ParseInputScript(text);
    if (!script_.Ok()) {
      error = path + ": " + script_.error;
      return false;
    }
  }
  if (const std::string q = Env("VRL_QUIT_AFTER"); !q.empty() && !ParseCount(q, quit_after_)) {
    error = "VRL_QUIT_AFTER is not a number of ticks";
    return false;
  }
  std::string ticks = Env("VRL_SHOT_TICKS");
  while (!ticks.empty()) {
    const size_t comma = ticks.find(',');
    int t = 0;
    if (!ParseCount(ticks.substr(0, comma), t)) {
      error = "VRL_SHOT_TICKS is not a list of ticks";
      return false;
    }
    shots_.insert(t);
    ticks = comma == std::string::npos ? "" : ticks.substr(comma + 1);
  }
  return true;
}

void ScriptPlayer::Start() {
  if (!script_.events.empty() || !shots_.empty() || quit_after_ >= 0) timer_.start();
}

void ScriptPlayer::Step() {
  ++tick_;
  // The tick's events run from a call of their own: an event that opens a
  // modal dialog keeps its call waiting until the dialog closes, while this
  // timer goes on stepping (and playing the keys that close it) inside the
  // dialog's loop.
  const int tick = tick_;
  QTimer::singleShot(0, &form_, [this, tick] { Advance(tick); });
}

void ScriptPlayer::Advance(int tick) {
  while (next_ < script_.events.size() && script_.events[next_].tick <= tick) Play(script_.events[next_++]);
  if (shots_.erase(tick) != 0) {
    const std::string path = JoinPath(shot_dir_, "shot" + std::to_string(tick) + ".bmp");
    if (!form_.Frame().save(QString::fromStdString(path), "BMP"))
      std::fprintf(stderr, "tessarc: cannot write %s\n", path.c_str());
  }
  if (quit_after_ >= 0 && tick >= quit_after_ && !quitting_) {
    quitting_ = true;
    timer_.stop();
    form_.quit_without_question = true;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &form_ && w->isVisible()) w->close();
    form_.close();
    QApplication::quit();
  }
}

void ScriptPlayer::Play(const ScriptEvent& e) {
  switch (e.kind) {
    case ScriptEvent::Kind::kKeyDown:
    case ScriptEvent::Kind::kKeyUp:
      SendKey(e.key, e.kind == ScriptEvent::Kind::kKeyDown);
      break;
    case ScriptEvent::Kind::kMove: {
      const QSize view = form_.View()->size();
      pointer_ = QPoint(std::clamp(pointer_.x() + e.dx, 0, view.width() - 1),
                        std::clamp(pointer_.y() + e.dy, 0, view.height() - 1));
      SendMouse(QEvent::MouseMove, Qt::NoButton);
      break;
    }
    case ScriptEvent::Kind::kButtonDown:
    case ScriptEvent::Kind::kButtonUp: {
      const Qt::MouseButton b = e.key == 1 ? Qt::LeftButton : e.key == 2 ? Qt::RightButton : Qt::MiddleButton;
      const bool down = e.kind == ScriptEvent::Kind::kButtonDown;
      if (down) buttons_ |= b;
      else buttons_ &= ~Qt::MouseButtons(b);
      SendMouse(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, b);
      break;
    }
    case ScriptEvent::Kind::kMenu:
      if (QAction* item = MenuItem(form_.menuBar(), QString::fromStdString(e.item));
          item != nullptr && item->isEnabled())
        TriggerLater(item);
      else std::fprintf(stderr, "tessarc: the script's menu item \"%s\" is not in the menu\n", e.item.c_str());
      break;
    case ScriptEvent::Kind::kClick:
      Click(e.target);
      break;
  }
}

void ScriptPlayer::Click(const std::string& name) {
  const QString object = QString::fromStdString(name);
  QWidget* target = nullptr;
  QWidget* hidden_page = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    for (QWidget* w : top->findChildren<QWidget*>(object)) {
      if (w->isVisible()) target = w;
      else if (qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
        hidden_page = w;
    }
  }
  if (target == nullptr && hidden_page != nullptr) {
    // A page behind another: its tab is clicked.
    auto* tabs = static_cast<QTabWidget*>(hidden_page->parentWidget()->parentWidget());
    ClickAt(tabs->tabBar(), tabs->tabBar()->tabRect(tabs->indexOf(hidden_page)).center());
    return;
  }
  if (target == nullptr) {
    // A menu item of that name is chosen as from its menu.
    for (QAction* a : form_.findChildren<QAction*>(object))
      if (a->isEnabled()) {
        a->trigger();
        return;
      }
    std::fprintf(stderr, "tessarc: the script clicks \"%s\", which is not shown\n", name.c_str());
    return;
  }
  if (auto* view = qobject_cast<QAbstractItemView*>(target)) target = view->viewport();
  ClickAt(target, target->rect().center());
}

void ScriptPlayer::ClickAt(QWidget* target, QPoint at) {
  // A press gives the focus to the first control up from the target that
  // takes it on a click, as the window system's press would.
  for (QWidget* w = target; w != nullptr && !w->isWindow(); w = w->parentWidget())
    if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
      w->setFocus(Qt::MouseFocusReason);
      break;
    }
  const QPointF local(at);
  const QPointF global(target->mapToGlobal(at));
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, local, global, Qt::LeftButton, held, modifiers_);
    QApplication::sendEvent(target, &event);
  }
}

void ScriptPlayer::SendKey(int code, bool down) {
  const Qt::KeyboardModifier mod = ModifierOf(code);
  if (mod != Qt::NoModifier) {
    if (down) modifiers_ |= mod;
    else modifiers_ &= ~Qt::KeyboardModifiers(mod);
  }
  const QtKeyOf qt = QtKeyOfKeyCode(code);
  if (qt.key == 0) return;
  // Menu shortcuts: a key with Ctrl runs the action it is bound to, as the
  // shortcut map would for a key typed on the keyboard.
  if (down && (modifiers_ & Qt::ControlModifier) && mod == Qt::NoModifier) {
    const QKeySequence typed(QKeyCombination(modifiers_ | qt.modifiers, static_cast<Qt::Key>(qt.key)));
    for (QAction* a : form_.findChildren<QAction*>())
      if (a->isEnabled() && a->shortcut() == typed) {
        TriggerLater(a);
        return;
      }
  }
  QWidget* target = QApplication::activePopupWidget();
  if (target == nullptr) target = QApplication::activeModalWidget();
  if (target != nullptr && target->focusWidget() != nullptr) target = target->focusWidget();
  if (target == nullptr) target = form_.focusWidget() != nullptr ? form_.focusWidget() : form_.View();
  const Qt::KeyboardModifiers mods = modifiers_ | qt.modifiers;
  QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, qt.key, mods, TypedText(qt.key, mods));
  QApplication::sendEvent(target, &event);
}

void ScriptPlayer::SendMouse(int type, Qt::MouseButton button) {
  QWidget* target = QApplication::activePopupWidget();
  const QPoint global = form_.View()->mapToGlobal(pointer_);
  if (target == nullptr) target = form_.View();
  const QPointF local = target->mapFromGlobal(global);
  QMouseEvent event(static_cast<QEvent::Type>(type), local, QPointF(global), button, buttons_, modifiers_);
  QApplication::sendEvent(target, &event);
}

}  // namespace vrl::editor
