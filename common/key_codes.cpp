/*
 * Translates between key codes and their names in both directions. KeyName looks a code up in a
 * table built once, while the opposite way tries single characters, then the list of console
 * names, then the numbered families of keys. The input script's functions build on the same list
 * and add names for keys the console cannot name. Code 0 doubles as "no such key" in the lookups
 * by name.
 */
#include "common/key_codes.h"

#include <array>
#include <string>
#include <utility>

#include "common/text_words.h"

namespace vrl {

// Codes that are already generic pass through, so applying this twice gives the same as once.
int GenericKeyCode(int code) {
  switch (code) {
    case kKeyLShift:
    case kKeyRShift:
      return kKeyShift;
    case kKeyLCtrl:
    case kKeyRCtrl:
      return kKeyCtrl;
    case kKeyLAlt:
    case kKeyRAlt:
      return kKeyAlt;
    default:
      return code;
  }
}

namespace {

// Entries not set here stay empty, which is how KeyName reports a code without a name, such as
// Esc.
std::array<std::string, kKeyCodeCount> BuildKeyNames() {
  std::array<std::string, kKeyCodeCount> n;
  // This text matches no rule of KeyCodeFromLowerName, so it reads back as 0, the same code.
  n[0] = "unbinded";
  n[kKeyBackspace] = "backspace";
  n[kKeyTab] = "tab";
  n[kKeyEnter] = "enter";
  n[kKeyShift] = "shift";
  n[kKeyCtrl] = "ctrl";
  n[kKeyAlt] = "alt";
  n[kKeyCapsLock] = "capslock";
  n[kKeySpace] = "space";
  n[kKeyPageUp] = "pgup";
  n[kKeyPageDown] = "pgdown";
  n[kKeyEnd] = "end";
  n[kKeyHome] = "home";
  n[kKeyLeft] = "leftarrow";
  n[kKeyUp] = "uparrow";
  n[kKeyRight] = "rightarrow";
  n[kKeyDown] = "downarrow";
  n[kKeyStrayNumMultiply] = "num*";
  n[kKeyInsert] = "insert";
  n[kKeyDelete] = "delete";
  // Digits and capital letters are their own character codes, so the code itself is the name: 65
  // gives "A".
  for (int c = kKey0; c <= kKey9; ++c) n[c] = std::string(1, static_cast<char>(c));
  for (int c = kKeyA; c <= kKeyZ; ++c) n[c] = std::string(1, static_cast<char>(c));
  // The name carries the distance from the first key of the run: 96 gives "num0" and 105 gives
  // "num9".
  for (int c = kKeyNum0; c <= kKeyNum9; ++c) n[c] = "num" + std::to_string(c - kKeyNum0);
  n[kKeyNumMultiply] = "num*";
  n[kKeyNumPlus] = "num+";
  n[kKeyNumMinus] = "num-";
  n[kKeyNumPeriod] = "num.";
  n[kKeyNumDivide] = "num/";
  for (int c = kKeyF1; c <= kKeyF12; ++c) n[c] = "f" + std::to_string(c - kKeyF1 + 1);
  n[kKeyStrayMouse3] = "mbutton3";
  // Buttons 4 to 8 lie below buttons 1 to 3 in the codes, so they are counted from their own base:
  // 247 gives 247 - 245 + 4, "mbutton6".
  for (int c = kKeyMouse4; c <= kKeyMouse8; ++c) n[c] = "mbutton" + std::to_string(c - kKeyMouse4 + 4);
  n[kKeyMouse1] = "mbutton1";
  n[kKeyMouse2] = "mbutton2";
  n[kKeyMouse3] = "mbutton3";
  n[kKeyWheelUp] = "mwheelup";
  n[kKeyWheelDown] = "mwheeldown";
  return n;
}

// The console's key names (as configuration files write them).
constexpr std::pair<std::string_view, int> kConsoleNames[] = {
    {"shift", kKeyShift},
    {"ctrl", kKeyCtrl},
    {"alt", kKeyAlt},
    {"tab", kKeyTab},
    {"space", kKeySpace},
    {"capslock", kKeyCapsLock},
    {"num/", kKeyNumDivide},
    {"num*", kKeyNumMultiply},
    {"num-", kKeyNumMinus},
    {"num+", kKeyNumPlus},
    {"num.", kKeyNumPeriod},
    {"enter", kKeyEnter},
    {"insert", kKeyInsert},
    {"home", kKeyHome},
    {"pgup", kKeyPageUp},
    {"pgdown", kKeyPageDown},
    {"delete", kKeyDelete},
    {"end", kKeyEnd},
    {"backspace", kKeyBackspace},
    {"leftarrow", kKeyLeft},
    {"rightarrow", kKeyRight},
    {"uparrow", kKeyUp},
    {"downarrow", kKeyDown},
    {"mbutton1", kKeyMouse1},
    {"mbutton2", kKeyMouse2},
    {"mbutton3", kKeyMouse3},
    {"mwheelup", kKeyWheelUp},
    {"mwheeldown", kKeyWheelDown},
};

// Keys the game reads that have no console name: the input script names
// them too, so every key can be pressed by a test.
constexpr std::pair<std::string_view, int> kScriptOnlyNames[] = {
    {"escape", kKeyEsc},
    {"pause", kKeyPause},
    {"console", kKeyConsole1},
    {"backslash", kKeyConsole2},
    {"printscreen", kKeyPrintScreen},
    {"lwin", kKeyLWin},
    {"rwin", kKeyRWin},
    {"menu", kKeyMenu},
    {"numlock", kKeyNumLock},
    {"scrolllock", kKeyScrollLock},
    {"lshift", kKeyLShift},
    {"rshift", kKeyRShift},
    {"lctrl", kKeyLCtrl},
    {"rctrl", kKeyRCtrl},
    {"lalt", kKeyLAlt},
    {"ralt", kKeyRAlt},
    {"semicolon", kKeySemicolon},
    {"equals", kKeyEquals},
    {"comma", kKeyComma},
    {"minus", kKeyMinus},
    {"period", kKeyPeriod},
    {"slash", kKeySlash},
    {"leftbracket", kKeyLeftBracket},
    {"rightbracket", kKeyRightBracket},
    {"apostrophe", kKeyApostrophe},
    {"oem102", kKeyOem102},
};

}  // namespace

const std::string& KeyName(int code) {
  // Built at the first call and kept until the program ends, so the returned reference stays valid
  // and callers need not copy it. Codes outside the table share one empty string.
  static const std::array<std::string, kKeyCodeCount> names = BuildKeyNames();
  static const std::string none;
  if (code < 0 || code >= kKeyCodeCount) return none;
  return names[code];
}

// The order matters: single characters are settled before the "f" rule, so "f" is the letter and
// "f1" the function key. A capital letter matches nothing here and gives 0.
int KeyCodeFromLowerName(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    // Letter keys have the codes of the capitals, so "a" becomes 65.
    if (c >= 'a' && c <= 'z') return LetterKey(static_cast<char>(c - 'a' + 'A'));
    // The digits and the characters next to them ('.' to ';') read as the
    // code of their character: "." is the Delete key.
    if (c >= '.' && c <= ';') return c;
  }
  for (const auto& [n, code] : kConsoleNames)
    if (name == n) return code;
  // Only the digit keys are worked out here; "num+" and the other signs were found in the list
  // above. "num7" gives 96 + 7 = 103.
  if (name.size() == 4 && name.substr(0, 3) == "num" && name[3] >= '0' && name[3] <= '9')
    return kKeyNum0 + (name[3] - '0');
  // Buttons 1 to 3 are in the list, so only 4 to 8 remain; "mbutton9" falls through to 0.
  if (name.size() == 8 && name.substr(0, 7) == "mbutton" && name[7] >= '4' && name[7] <= '8')
    return MouseButtonCode(name[7] - '0');
  // The length limit leaves at most two digits, so n cannot pass 99. Numbers outside 1 to 12, such
  // as "f13", reach the final 0.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    int n = 0;
    for (char c : name.substr(1)) {
      // Returning at once loses nothing, since no later rule could match a name that starts with
      // "f".
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    // "f1".."f12"; a leading zero ("f01") names no key.
    if (name[1] != '0' && n >= 1 && n <= 12) return FunctionKey(n);
  }
  return 0;
}

int KeyCodeFromName(std::string_view name) { return KeyCodeFromLowerName(LowerCase(name)); }

int ScriptKeyCode(std::string_view name) {
  // Console names go first, so a script name spelled like one of them would never be reached. A 0
  // here only means that the console has no such key, and the script's own list is tried next.
  if (const int code = KeyCodeFromName(name); code != 0) return code;
  const std::string lower = LowerCase(name);
  for (const auto& [n, code] : kScriptOnlyNames)
    if (lower == n) return code;
  return 0;
}

// Gives letters in lower case, unlike KeyName. A name returned here reads back through
// ScriptKeyCode as the same code, so the two stray codes, which could not, get an empty text
// instead of a name.
std::string ScriptKeyName(int code) {
  if (code >= kKeyA && code <= kKeyZ) return std::string(1, static_cast<char>(code - kKeyA + 'a'));
  if (code >= kKey0 && code <= kKey9) return std::string(1, static_cast<char>(code));
  if (code >= kKeyNum0 && code <= kKeyNum9) return "num" + std::to_string(code - kKeyNum0);
  if (code >= kKeyF1 && code <= kKeyF12) return "f" + std::to_string(code - kKeyF1 + 1);
  if (code >= kKeyMouse4 && code <= kKeyMouse8) return "mbutton" + std::to_string(code - kKeyMouse4 + 4);
  // The numbered runs above are not in the lists and have to be worked out; the remaining names
  // are found by searching the same lists backwards, from code to name. If a code were listed
  // twice, its first name would be used.
  for (const auto& [n, c] : kConsoleNames)
    if (c == code) return std::string(n);
  for (const auto& [n, c] : kScriptOnlyNames)
    if (c == code) return std::string(n);
  return {};
}

}  // namespace vrl
