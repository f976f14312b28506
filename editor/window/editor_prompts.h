// How the editor's panels ask the mapper: messages, yes/no questions, the
// property box, the object and location pickers, file names and colours.
// The window fills these with its dialogs; tests put answers in instead.
#pragma once
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "editor/editor_state.h"

namespace vrl::editor {

struct EditorPrompts {
  std::function<void(const QString&)> message;
  std::function<bool(const QString&)> question;  // true for Yes
  // The property box: nothing when cancelled.
  std::function<std::optional<QString>(const QString& title, const QString& prompt, const QString& start)> input;
  std::function<int()> new_object_type;                     // 1..10, 0 when cancelled
  std::function<int(const EditorState&)> select_object;     // a slot, -1 when none
  std::function<int(const EditorState&)> select_location;   // a slot, 0 when none
  std::function<QString(const QString& caption)> open_bmp;  // empty when cancelled
  std::function<QString(const QString& caption)> save_bmp;  // empty when cancelled
  std::function<std::optional<QColor>(const QColor& start)> color;
};

// The dialogs of the real program, parented to `parent`; `message` shows
// through `show_message`.
EditorPrompts DialogPrompts(QWidget* parent, std::function<void(const QString&)> show_message);

// Windows colour values (0x00BBGGRR) and Qt colours.
QColor ColorOfWindowsValue(int32_t value);
int32_t WindowsValueOfColor(const QColor& c);

}  // namespace vrl::editor
