/*
 * Translates SDL scancodes to the game's key codes by a single array lookup. The table is filled
 * by its constructor on the first call and only read afterwards, so no setup call is needed. Runs
 * of keys that are consecutive on both sides are filled by loops, the rest from a list of pairs.
 * Two scancodes may share one code, as both Enter keys do, so the mapping can't be reversed.
 */
#include "game/platform/scancode_keys.h"

#include <SDL_scancode.h>

#include <array>
#include <cstdint>
#include <utility>

namespace vrl {

namespace {

// Scancode -> virtual-key code, built once.
struct ScancodeTable {
  // Zeroed first, so a scancode that no line below fills reads as 0, the answer for a key without
  // a code.
  std::array<uint8_t, SDL_NUM_SCANCODES> vk{};
  ScancodeTable() {
    for (int i = 0; i < 26; ++i) vk[SDL_SCANCODE_A + i] = static_cast<uint8_t>(kKeyA + i);
    // SDL puts 0 after 9, while the key codes start at 0, so 0 is set apart. For the 3 key, i is 2
    // and the code is kKey0 + 3.
    for (int i = 0; i < 9; ++i) vk[SDL_SCANCODE_1 + i] = static_cast<uint8_t>(kKey0 + 1 + i);
    vk[SDL_SCANCODE_0] = kKey0;
    for (int i = 0; i < 12; ++i) vk[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(kKeyF1 + i);
    // The keypad has the same order in SDL, with 0 after 9.
    for (int i = 0; i < 9; ++i) vk[SDL_SCANCODE_KP_1 + i] = static_cast<uint8_t>(kKeyNum0 + 1 + i);
    vk[SDL_SCANCODE_KP_0] = kKeyNum0;
    const std::pair<SDL_Scancode, int> fixed[] = {
        {SDL_SCANCODE_BACKSPACE, kKeyBackspace},
        {SDL_SCANCODE_TAB, kKeyTab},
        {SDL_SCANCODE_RETURN, kKeyEnter},
        {SDL_SCANCODE_KP_ENTER, kKeyEnter},
        {SDL_SCANCODE_PAUSE, kKeyPause},
        {SDL_SCANCODE_CAPSLOCK, kKeyCapsLock},
        {SDL_SCANCODE_ESCAPE, kKeyEsc},
        {SDL_SCANCODE_SPACE, kKeySpace},
        {SDL_SCANCODE_PAGEUP, kKeyPageUp},
        {SDL_SCANCODE_PAGEDOWN, kKeyPageDown},
        {SDL_SCANCODE_END, kKeyEnd},
        {SDL_SCANCODE_HOME, kKeyHome},
        {SDL_SCANCODE_LEFT, kKeyLeft},
        {SDL_SCANCODE_UP, kKeyUp},
        {SDL_SCANCODE_RIGHT, kKeyRight},
        {SDL_SCANCODE_DOWN, kKeyDown},
        {SDL_SCANCODE_PRINTSCREEN, kKeyPrintScreen},
        {SDL_SCANCODE_INSERT, kKeyInsert},
        {SDL_SCANCODE_DELETE, kKeyDelete},
        {SDL_SCANCODE_LGUI, kKeyLWin},
        {SDL_SCANCODE_RGUI, kKeyRWin},
        {SDL_SCANCODE_APPLICATION, kKeyMenu},
        {SDL_SCANCODE_KP_MULTIPLY, kKeyNumMultiply},
        {SDL_SCANCODE_KP_PLUS, kKeyNumPlus},
        {SDL_SCANCODE_KP_MINUS, kKeyNumMinus},
        {SDL_SCANCODE_KP_PERIOD, kKeyNumPeriod},
        {SDL_SCANCODE_KP_DIVIDE, kKeyNumDivide},
        {SDL_SCANCODE_NUMLOCKCLEAR, kKeyNumLock},
        {SDL_SCANCODE_SCROLLLOCK, kKeyScrollLock},
        {SDL_SCANCODE_LSHIFT, kKeyLShift},
        {SDL_SCANCODE_RSHIFT, kKeyRShift},
        {SDL_SCANCODE_LCTRL, kKeyLCtrl},
        {SDL_SCANCODE_RCTRL, kKeyRCtrl},
        {SDL_SCANCODE_LALT, kKeyLAlt},
        {SDL_SCANCODE_RALT, kKeyRAlt},
        {SDL_SCANCODE_SEMICOLON, kKeySemicolon},
        {SDL_SCANCODE_EQUALS, kKeyEquals},
        {SDL_SCANCODE_COMMA, kKeyComma},
        {SDL_SCANCODE_MINUS, kKeyMinus},
        {SDL_SCANCODE_PERIOD, kKeyPeriod},
        {SDL_SCANCODE_SLASH, kKeySlash},
        {SDL_SCANCODE_GRAVE, kKeyGrave},
        {SDL_SCANCODE_LEFTBRACKET, kKeyLeftBracket},
        {SDL_SCANCODE_BACKSLASH, kKeyBackslash},
        {SDL_SCANCODE_RIGHTBRACKET, kKeyRightBracket},
        {SDL_SCANCODE_APOSTROPHE, kKeyApostrophe},
        {SDL_SCANCODE_NONUSBACKSLASH, kKeyOem102},
        {SDL_SCANCODE_NONUSHASH, kKeyBackslash},
    };
    // Entries are one byte wide: a code above 255 would lose its high bits here without warning.
    for (const auto& [sc, code] : fixed) vk[sc] = static_cast<uint8_t>(code);
  }
};

}  // namespace

int VirtualKeyFromScancode(int scancode) {
  static const ScancodeTable table;
  // The array's index operator checks nothing, so scancodes outside the table must be turned away
  // first.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return table.vk[static_cast<size_t>(scancode)];
}

}  // namespace vrl
