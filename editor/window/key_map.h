// The editor reads keys by the game's key codes (Windows virtual-key
// codes); these convert between them and Qt's keys, both ways, so typed
// keys and played input scripts meet in one table.
#pragma once
#include <Qt>

namespace vrl::editor {

// The key code of a Qt key (keypad digits by `keypad`); 0 for keys the
// editor does not read.
int KeyCodeOfQtKey(int qt_key, bool keypad);

struct QtKeyOf {
  int key = 0;  // Qt::Key, 0 when the code has none
  Qt::KeyboardModifiers modifiers;
};
// The Qt key that gives a key code.
QtKeyOf QtKeyOfKeyCode(int code);

}  // namespace vrl::editor
