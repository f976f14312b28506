// The game's key codes: one byte per key. Keyboard keys use the Windows
// virtual-key codes (0..244); mouse buttons and the wheel take the codes at
// the top (245..254); 0 is no key. Every part of the game names a key by
// these constants; the platform layer maps the keyboard's scancodes to them,
// and the names below are the ones configuration files and the console use.
#pragma once
#include <string>
#include <string_view>

namespace vrl {

constexpr int kKeyCodeCount = 256;

constexpr int kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyShift = 16, kKeyCtrl = 17, kKeyAlt = 18,
              kKeyPause = 19, kKeyCapsLock = 20, kKeyEsc = 27, kKeySpace = 32, kKeyPageUp = 33, kKeyPageDown = 34,
              kKeyEnd = 35, kKeyHome = 36, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40,
              kKeyPrintScreen = 44, kKeyInsert = 45, kKeyDelete = 46;
// The digits '0'..'9' and the letters 'A'..'Z' are their own codes.
constexpr int kKey0 = '0', kKey9 = '9', kKeyA = 'A', kKeyZ = 'Z';
constexpr int kKeyLWin = 91, kKeyRWin = 92, kKeyMenu = 93;
constexpr int kKeyNum0 = 96, kKeyNum9 = 105, kKeyNumMultiply = 106, kKeyNumPlus = 107, kKeyNumMinus = 109,
              kKeyNumPeriod = 110, kKeyNumDivide = 111;
constexpr int kKeyF1 = 112, kKeyF12 = 123;
constexpr int kKeyNumLock = 144, kKeyScrollLock = 145;
constexpr int kKeyLShift = 160, kKeyRShift = 161, kKeyLCtrl = 162, kKeyRCtrl = 163, kKeyLAlt = 164, kKeyRAlt = 165;
constexpr int kKeySemicolon = 186, kKeyEquals = 187, kKeyComma = 188, kKeyMinus = 189, kKeyPeriod = 190,
              kKeySlash = 191, kKeyGrave = 192, kKeyLeftBracket = 219, kKeyBackslash = 220, kKeyRightBracket = 221,
              kKeyApostrophe = 222, kKeyOem102 = 226;
// The two keys that open and close the console.
constexpr int kKeyConsole1 = kKeyGrave, kKeyConsole2 = kKeyBackslash;
// Two codes that the name table names although the names read back as other
// codes: "num*" (read as kKeyNumMultiply) and "mbutton3" (read as kKeyMouse3).
constexpr int kKeyStrayNumMultiply = 42, kKeyStrayMouse3 = 244;

// Mouse buttons 1..3 are 250..252, buttons 4..8 are 245..249; then the wheel.
constexpr int kKeyMouse4 = 245, kKeyMouse8 = 249, kKeyMouse1 = 250, kKeyMouse2 = 251, kKeyMouse3 = 252;
constexpr int kKeyWheelUp = 253, kKeyWheelDown = 254;
// The first code that is not a keyboard key.
constexpr int kFirstMouseCode = kKeyMouse4;

// Code of the letter key 'A'..'Z', of function key F1..F12, and of mouse
// button n (1..8; 0 for any other n).
constexpr int LetterKey(char upper) { return kKeyA + (upper - 'A'); }
constexpr int FunctionKey(int n) { return kKeyF1 + n - 1; }
constexpr int MouseButtonCode(int button) {
  if (button >= 1 && button <= 3) return kKeyMouse1 + button - 1;
  if (button >= 4 && button <= 8) return kKeyMouse4 + button - 4;
  return 0;
}

// The generic code of a sided modifier (160/161 -> 16, 162/163 -> 17,
// 164/165 -> 18); any other code is returned unchanged.
int GenericKeyCode(int code);

// The name configuration files write for a code ("" for none). Letters are
// capitals here; see the stray codes above.
const std::string& KeyName(int code);

// Key name (as the console and configuration files write them) to its
// code; 0 when the text names no key. KeyCodeFromLowerName takes the name
// as written and knows only the lower-case forms; KeyCodeFromName accepts
// any case.
int KeyCodeFromLowerName(std::string_view name);
int KeyCodeFromName(std::string_view name);

// The input script's key names: every console name, and a name for each
// key the game reads that has none there ("escape", "pause", "console" for
// code 192, "backslash" for 220, ...). ScriptKeyCode gives 0 for a text that
// names no key; ScriptKeyName gives a name of the code ("" when none).
int ScriptKeyCode(std::string_view name);
std::string ScriptKeyName(int code);

}  // namespace vrl
