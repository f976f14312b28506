/*
 * Translates scancodes, mouse button numbers and key names into the game's one-byte codes, and
 * codes back into names. Zero means no key in the lookups that yield a code, and callers test for
 * it, as PollSdlEvents does when it drops a key event. Names are looked up in two layers:
 * KeyCodeFromLowerName knows the console's names, and ScriptKeyCode turns to a second table when
 * that fails. ScriptKeyName searches the same two tables from code to name, so an entry added to
 * one of them serves both directions.
 */
#include "game/platform/key_codes.h"

#include <SDL_scancode.h>

#include <array>
#include <string>
#include <utility>

#include "common/text_words.h"

namespace vrl {

int MouseButtonCode(int button) {
  // The wheel holds 253 and 254, so the further buttons cannot follow button 3 at 252 and sit
  // below button 1 instead: button 4 gives 241 + 4 = 245 and button 8 gives 249.
  if (button >= 1 && button <= 3) return 249 + button;
  if (button >= 4 && button <= 8) return 241 + button;
  return 0;
}

namespace {

// Scancode -> virtual-key code, built once.
struct ScancodeTable {
  // Starts all zero, so a scancode the constructor leaves out reads as no key.
  std::array<uint8_t, SDL_NUM_SCANCODES> vk{};
  ScancodeTable() {
    // The loops rely on SDL numbering each of these groups in one unbroken run. SDL puts 0 after
    // 9, both in the top row and on the keypad, so 0 is set apart from the loops.
    for (int i = 0; i < 26; ++i) vk[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
    for (int i = 0; i < 9; ++i) vk[SDL_SCANCODE_1 + i] = static_cast<uint8_t>('1' + i);
    vk[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i) vk[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(112 + i);
    for (int i = 0; i < 9; ++i) vk[SDL_SCANCODE_KP_1 + i] = static_cast<uint8_t>(97 + i);
    vk[SDL_SCANCODE_KP_0] = 96;
    // Two keys may share a code: Return and keypad Enter both give 13, so the code alone cannot
    // tell which was pressed.
    const std::pair<SDL_Scancode, uint8_t> fixed[] = {
        {SDL_SCANCODE_BACKSPACE, 8},
        {SDL_SCANCODE_TAB, 9},
        {SDL_SCANCODE_RETURN, 13},
        {SDL_SCANCODE_KP_ENTER, 13},
        {SDL_SCANCODE_PAUSE, 19},
        {SDL_SCANCODE_CAPSLOCK, 20},
        {SDL_SCANCODE_ESCAPE, 27},
        {SDL_SCANCODE_SPACE, 32},
        {SDL_SCANCODE_PAGEUP, 33},
        {SDL_SCANCODE_PAGEDOWN, 34},
        {SDL_SCANCODE_END, 35},
        {SDL_SCANCODE_HOME, 36},
        {SDL_SCANCODE_LEFT, 37},
        {SDL_SCANCODE_UP, 38},
        {SDL_SCANCODE_RIGHT, 39},
        {SDL_SCANCODE_DOWN, 40},
        {SDL_SCANCODE_PRINTSCREEN, 44},
        {SDL_SCANCODE_INSERT, 45},
        {SDL_SCANCODE_DELETE, 46},
        {SDL_SCANCODE_LGUI, 91},
        {SDL_SCANCODE_RGUI, 92},
        {SDL_SCANCODE_APPLICATION, 93},
        {SDL_SCANCODE_KP_MULTIPLY, 106},
        {SDL_SCANCODE_KP_PLUS, 107},
        {SDL_SCANCODE_KP_MINUS, 109},
        {SDL_SCANCODE_KP_PERIOD, 110},
        {SDL_SCANCODE_KP_DIVIDE, 111},
        {SDL_SCANCODE_NUMLOCKCLEAR, 144},
        {SDL_SCANCODE_SCROLLLOCK, 145},
        {SDL_SCANCODE_LSHIFT, 160},
        {SDL_SCANCODE_RSHIFT, 161},
        {SDL_SCANCODE_LCTRL, 162},
        {SDL_SCANCODE_RCTRL, 163},
        {SDL_SCANCODE_LALT, 164},
        {SDL_SCANCODE_RALT, 165},
        {SDL_SCANCODE_SEMICOLON, 186},
        {SDL_SCANCODE_EQUALS, 187},
        {SDL_SCANCODE_COMMA, 188},
        {SDL_SCANCODE_MINUS, 189},
        {SDL_SCANCODE_PERIOD, 190},
        {SDL_SCANCODE_SLASH, 191},
        {SDL_SCANCODE_GRAVE, 192},
        {SDL_SCANCODE_LEFTBRACKET, 219},
        {SDL_SCANCODE_BACKSLASH, 220},
        {SDL_SCANCODE_RIGHTBRACKET, 221},
        {SDL_SCANCODE_APOSTROPHE, 222},
        {SDL_SCANCODE_NONUSBACKSLASH, 226},
        {SDL_SCANCODE_NONUSHASH, 220},
    };
    for (const auto& [sc, code] : fixed) vk[sc] = code;
  }
};

}  // namespace

int VirtualKeyFromScancode(int scancode) {
  // Built on the first call and shared by later ones. The range check must come before the lookup,
  // as the scancode is used directly as an index.
  static const ScancodeTable table;
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return table.vk[static_cast<size_t>(scancode)];
}

// Generic codes pass through the default case, so applying this twice gives the same result as
// once.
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

// The console's key names (as configuration files write them).
constexpr std::pair<std::string_view, int> kConsoleNames[] = {
    {"shift", 16},     {"ctrl", 17},      {"alt", 18},        {"tab", 9},          {"space", 32},     {"capslock", 20},
    {"num/", 111},     {"num*", 106},     {"num-", 109},      {"num+", 107},       {"num.", 110},     {"enter", 13},
    {"insert", 45},    {"home", 36},      {"pgup", 33},       {"pgdown", 34},      {"delete", 46},    {"end", 35},
    {"backspace", 8},  {"leftarrow", 37}, {"rightarrow", 39}, {"uparrow", 38},     {"downarrow", 40}, {"mbutton1", 250},
    {"mbutton2", 251}, {"mbutton3", 252}, {"mwheelup", 253},  {"mwheeldown", 254},
};

// Keys the game reads that have no console name: the input script names
// them too, so every key can be pressed by a test.
constexpr std::pair<std::string_view, int> kScriptOnlyNames[] = {
    {"escape", 27},  {"pause", 19},      {"console", 192},     {"backslash", 220},    {"printscreen", 44},
    {"lwin", 91},    {"rwin", 92},       {"menu", 93},         {"numlock", 144},      {"scrolllock", 145},
    {"lshift", 160}, {"rshift", 161},    {"lctrl", 162},       {"rctrl", 163},        {"lalt", 164},
    {"ralt", 165},   {"semicolon", 186}, {"equals", 187},      {"comma", 188},        {"minus", 189},
    {"period", 190}, {"slash", 191},     {"leftbracket", 219}, {"rightbracket", 221}, {"apostrophe", 222},
    {"oem102", 226},
};

}  // namespace

// The name must already be in lower case: "A" fits neither character range and no table entry, and
// gives 0.
int KeyCodeFromLowerName(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    // These are '.', '/', the digits, ':' and ';', each standing for its own character code.
    if (c >= 46 && c <= 59) return c;
  }
  for (const auto& [n, code] : kConsoleNames)
    if (name == n) return code;
  // Keypad operators such as "num/" were found in the table above; only digits are left, so "num5"
  // gives 96 + 5 = 101.
  if (name.size() == 4 && name.substr(0, 3) == "num" && name[3] >= '0' && name[3] <= '9') return 96 + (name[3] - '0');
  if (name.size() == 8 && name.substr(0, 7) == "mbutton" && name[7] >= '4' && name[7] <= '8')
    return 245 + (name[7] - '4');
  // A lone "f" has already returned as the letter. With two digits at most n cannot overflow:
  // "f12" gives 111 + 12 = 123, while "f13" ends in 0.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    // "f1".."f12"; a leading zero ("f01") names no key.
    if (name[1] != '0' && n >= 1 && n <= 12) return 111 + n;
  }
  return 0;
}

int ScriptKeyCode(std::string_view name) {
  // Console names go first, so a name present in both tables would keep its console code.
  if (const int code = KeyCodeFromName(name); code != 0) return code;
  const std::string lower = LowerCase(name);
  for (const auto& [n, code] : kScriptOnlyNames)
    if (lower == n) return code;
  return 0;
}

// A name given here reads back through ScriptKeyCode as the same code. The reverse does not hold
// for all names: "/" gives 47, for which this returns the empty string.
std::string ScriptKeyName(int code) {
  if (code >= 'A' && code <= 'Z') return std::string(1, static_cast<char>(code - 'A' + 'a'));
  if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
  if (code >= 96 && code <= 105) return "num" + std::to_string(code - 96);
  if (code >= 112 && code <= 123) return "f" + std::to_string(code - 111);
  if (code >= 245 && code <= 249) return "mbutton" + std::to_string(code - 241);
  for (const auto& [n, c] : kConsoleNames)
    if (c == code) return std::string(n);
  for (const auto& [n, c] : kScriptOnlyNames)
    if (c == code) return std::string(n);
  return {};
}

int KeyCodeFromName(std::string_view name) { return KeyCodeFromLowerName(LowerCase(name)); }

}  // namespace vrl
