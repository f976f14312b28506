// The 39 action slots of the two local players and the console binds: a
// line bound to a key runs when the key is released. Keys are the codes of
// common/key_codes.h, which also holds their names.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/key_codes.h"

namespace vrl {

constexpr int kActionKeyCount = 39;

struct KeyBindState {
  int32_t ActionKeys[kActionKeyCount] = {};
  std::string KeyBinds[kKeyCodeCount];
};

KeyBindState& Keys();
KeyBindState InitialKeyBinds();

// The console name of an action slot 0..38 ("moveright" ... "p2weapon8").
const std::string& ActionName(int slot);
// The slot an action name stands for, or -1.
int FindAction(std::string_view name);

void UnbindKey(int code);
void BindCommand(const std::string& raw_line, const std::string& raw_word2, int code);
bool ShowBind(const std::string& line_word1, int code);
void UnbindAllCommands();
// "bind <key> <line>" for every console bind, in code order, and
// "unbind <key>" for every key that starts with a bind and has none now.
void AddBindLines(std::vector<std::string>& lines);
// "bind <key> <action>" for every action slot holding a key, in slot order.
void AddActionLines(std::vector<std::string>& lines);
void DefaultControlsP1();
void DefaultControlsP2();

// The key-release handler's part: runs the bind of a released keyboard key
// with NoHistory and NoEcho set and QuietOutput cleared for the call. Binds
// of the mouse codes (kFirstMouseCode and up) are kept but never run.
void RunKeyBind(int code);

// The bind commands (bind, unbind, unbindkeys, p2unbindkeys,
// p1defaultcontrols, p2defaultcontrols) into the handler table.
void RegisterBindCommands();

// Start state: three binds, "1" for every other named key, no action keys.
void ResetKeyBinds();

}  // namespace vrl
