// The game's key codes: one byte per key. Keyboard keys use the Windows
// virtual-key codes; mouse buttons and the wheel take codes at the top.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vrl {

constexpr int kKeyShift = 16, kKeyCtrl = 17, kKeyAlt = 18;
constexpr int kKeyLShift = 160, kKeyRShift = 161, kKeyLCtrl = 162, kKeyRCtrl = 163, kKeyLAlt = 164, kKeyRAlt = 165;
constexpr int kKeyTab = 9, kKeyEnter = 13, kKeyPause = 19, kKeyEsc = 27, kKeyUp = 38, kKeyDown = 40, kKeyDelete = 46,
              kKeyNumPlus = 107, kKeyNumMinus = 109;
constexpr int kKeyConsole1 = 192, kKeyConsole2 = 220;
constexpr int kKeyWheelUp = 253, kKeyWheelDown = 254;

// Code of mouse button n (1..8): buttons 1..3 are 250..252, 4..8 are
// 245..249; 0 for any other n.
int MouseButtonCode(int button);

// Virtual-key code of an SDL scancode (a value of SDL_Scancode); 0 when the
// game has no code for the key. Modifier keys give their sided codes
// (160..165); the generic codes 16, 17, 18 are derived by the input layer.
int VirtualKeyFromScancode(int scancode);

// The generic code of a sided modifier (160/161 -> 16, 162/163 -> 17,
// 164/165 -> 18); any other code is returned unchanged.
int GenericKeyCode(int code);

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
