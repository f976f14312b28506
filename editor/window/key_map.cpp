/*
 * Translates keys in both directions between Qt and the game's codes. Digits, letters and function
 * keys are contiguous ranges, so they are mapped by their offset from the first key; the remaining
 * keys go through one table searched from either side.
 */
#include "editor/window/key_map.h"

#include "common/key_codes.h"

namespace vrl::editor {

namespace {

struct Pair {
  int code;
  int qt;
};

// Keys other than letters, digits and function keys.
constexpr Pair kNamed[] = {
    {kKeyBackspace, Qt::Key_Backspace}, {kKeyTab, Qt::Key_Tab},       {kKeyEnter, Qt::Key_Return},
    {kKeyShift, Qt::Key_Shift},         {kKeyCtrl, Qt::Key_Control},  {kKeyAlt, Qt::Key_Alt},
    {kKeyEsc, Qt::Key_Escape},          {kKeySpace, Qt::Key_Space},   {kKeyPageUp, Qt::Key_PageUp},
    {kKeyPageDown, Qt::Key_PageDown},   {kKeyEnd, Qt::Key_End},       {kKeyHome, Qt::Key_Home},
    {kKeyLeft, Qt::Key_Left},           {kKeyUp, Qt::Key_Up},         {kKeyRight, Qt::Key_Right},
    {kKeyDown, Qt::Key_Down},           {kKeyInsert, Qt::Key_Insert}, {kKeyDelete, Qt::Key_Delete},
};

}  // namespace

// Qt gives keypad digits the same key values as the top row, so `keypad` picks the code range.
// Letters keep their offset: Key_C becomes kKeyA + 2.
int KeyCodeOfQtKey(int qt_key, bool keypad) {
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
    return keypad ? kKeyNum0 + (qt_key - Qt::Key_0) : kKey0 + (qt_key - Qt::Key_0);
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return kKeyA + (qt_key - Qt::Key_A);
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return kKeyF1 + (qt_key - Qt::Key_F1);
  // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return. Both give
  // kKeyEnter, and the way back yields Key_Return from the table.
  if (qt_key == Qt::Key_Enter) return kKeyEnter;
  // Qt reports Shift+Tab as Key_Backtab.
  if (qt_key == Qt::Key_Backtab) return kKeyTab;
  for (const Pair& p : kNamed)
    if (p.qt == qt_key) return p.code;
  return 0;
}

QtKeyOf QtKeyOfKeyCode(int code) {
  code = GenericKeyCode(code);
  if (code >= kKey0 && code <= kKey9) return {Qt::Key_0 + (code - kKey0), Qt::NoModifier};
  // The modifier keeps keypad digits distinct from the top row.
  if (code >= kKeyNum0 && code <= kKeyNum9) return {Qt::Key_0 + (code - kKeyNum0), Qt::KeypadModifier};
  if (code >= kKeyA && code <= kKeyZ) return {Qt::Key_A + (code - kKeyA), Qt::NoModifier};
  if (code >= kKeyF1 && code <= kKeyF12) return {Qt::Key_F1 + (code - kKeyF1), Qt::NoModifier};
  for (const Pair& p : kNamed)
    if (p.code == code) return {p.qt, Qt::NoModifier};
  return {};
}

}  // namespace vrl::editor
