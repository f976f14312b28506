/*
 * Holds the key bindings and the console commands that show, change and reset them. One shared
 * KeyBindState has two tables that run in opposite directions: ActionKeys gives the key code of
 * each action slot, 0 for none, while KeyBinds gives the command text of each key code, with "1"
 * standing for no command. Binding a key first clears it from both tables through UnbindKey, then
 * writes the new entry to one of them. RunKeyBind executes the command texts, and the two Add
 * functions turn the tables back into console lines.
 */
#include "game/console/key_binds.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "common/key_codes.h"
#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/console/console_state.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"

namespace vrl {
namespace {

// The slot layout is fixed here: 0-9 are player 1's basic actions, 10-18 the weapons, 19 the
// scoreboard, and player 2's slots sit 20 higher without a scoreboard. So "weapon3" is slot 13 and
// "p2weapon3" is slot 33. The default controls and the unbind commands index by these numbers, so
// a change must be made in all of them.
std::array<std::string, kActionKeyCount> BuildActionNames() {
  std::array<std::string, kActionKeyCount> a;
  const char* base[] = {"moveright",  "moveleft", "moveup",   "movedown", "nextweapon",
                        "prevweapon", "lookup",   "lookdown", "fire",     "center"};
  for (int i = 0; i < 10; ++i) {
    a[i] = base[i];
    a[20 + i] = std::string("p2") + base[i];
  }
  for (int i = 0; i <= 8; ++i) {
    a[10 + i] = "weapon" + std::to_string(i);
    a[30 + i] = "p2weapon" + std::to_string(i);
  }
  a[19] = "scoreboard";
  return a;
}

const std::array<std::string, kActionKeyCount>& Actions() {
  static const auto actions = BuildActionNames();
  return actions;
}

// Order in which "bind <key>" looks for the action that holds a key.
constexpr int kShowOrder[] = {6,  7,  8,  2,  3,  1,  0,  4,  5,  22, 23, 21, 20, 24, 25, 26, 27, 28, 9, 10,
                              11, 12, 13, 14, 15, 16, 17, 18, 19, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38};
// This checks the length only; a slot listed twice in place of another would still compile.
static_assert(sizeof kShowOrder / sizeof kShowOrder[0] == kActionKeyCount);

// With a key alone it reports the binding, looking at actions before command texts; with more
// words it binds. A second word that names an action takes that slot, and anything else is stored
// as a command.
void CmdBind(const ConsoleLine& line) {
  const int code = KeyCodeFromLowerName(line.word1);
  const std::string word2 = line.Word(2);
  if (word2.empty()) {
    if (code == 0) {
      ConsolePrint("\"" + line.word1 + "\" possibly unbinded");
      return;
    }
    for (int slot : kShowOrder) {
      if (Keys().ActionKeys[slot] == code) {
        ConsolePrint("\"" + line.word1 + "\" binded to \"" + ActionName(slot) + "\"");
        return;
      }
    }
    if (!ShowBind(line.word1, code)) ConsolePrint("\"" + line.word1 + "\" is unbinded");
    return;
  }
  if (code == 0) return;
  UnbindKey(code);
  const int slot = FindAction(word2);
  if (slot >= 0) {
    // A slot holds one code, so binding an action to a second key releases the first.
    Keys().ActionKeys[slot] = code;
    return;
  }
  BindCommand(line.raw, GetNthWord(line.raw, 2), code);
}

void CmdUnbind(const ConsoleLine& line) {
  if (line.word1.empty()) {
    ConsolePrint("Usage: " + line.word0 + " <key>");
    return;
  }
  UnbindKey(KeyCodeFromLowerName(line.word1));
  ConsolePrint(line.word1 + " unbinded.");
}

// Clears the command texts of all keys but only slots 0-19, so player 2's actions stay.
void CmdUnbindKeys(const ConsoleLine&) {
  UnbindAllCommands();
  for (int i = 0; i < 20; ++i) Keys().ActionKeys[i] = 0;
}

void CmdP2UnbindKeys(const ConsoleLine&) {
  for (int i = 20; i < kActionKeyCount; ++i) Keys().ActionKeys[i] = 0;
}

void CmdP1Default(const ConsoleLine&) { DefaultControlsP1(); }
void CmdP2Default(const ConsoleLine&) { DefaultControlsP2(); }

}  // namespace

// Keys with a name start at "1", while the rest stay empty, a difference UnbindAllCommands
// preserves.
KeyBindState InitialKeyBinds() {
  KeyBindState s;
  for (int code = 1; code < kKeyCodeCount; ++code)
    if (!KeyName(code).empty() && code != kKeyNumMultiply && code != kKeyStrayMouse3) s.KeyBinds[code] = "1";
  s.KeyBinds[FunctionKey(1)] = "vote yes";
  s.KeyBinds[FunctionKey(2)] = "vote no";
  s.KeyBinds[FunctionKey(10)] = "ready";
  return s;
}

// Built on first use, so it is ready whenever another file's code first asks for it.
KeyBindState& Keys() {
  static KeyBindState state = InitialKeyBinds();
  return state;
}

// The static empty string gives an out-of-range slot a valid reference to return.
const std::string& ActionName(int slot) {
  static const std::string none;
  if (slot < 0 || slot >= kActionKeyCount) return none;
  return Actions()[slot];
}

// The match is exact, including case; -1 tells CmdBind to treat the word as a command.
int FindAction(std::string_view name) {
  for (int i = 0; i < kActionKeyCount; ++i)
    if (Actions()[i] == name) return i;
  return -1;
}

void UnbindKey(int code) {
  if (code < 0 || code >= kKeyCodeCount) return;
  Keys().KeyBinds[code] = "1";
  // Free action slots hold 0 already, so code 0 has nothing to clear there.
  if (code == 0) return;
  for (auto& slot : Keys().ActionKeys)
    if (slot == code) slot = 0;
}

// The command is cut from the raw line to keep the typed case of its arguments: "bind x Say Hello"
// stores "say Hello".
void BindCommand(const std::string& raw_line, const std::string& raw_word2, int code) {
  if (raw_word2.empty()) {
    ConsolePrint("^1Invalid alias");
    return;
  }
  if (code < 0 || code >= kKeyCodeCount) return;
  UnbindKey(code);
  // The first word in lower case, the others as typed.
  const std::string text(WordsUntilEmpty(GetWordsFrom(raw_line, 2)));
  // A single word has no space and find returns npos; the clamp to the text's size keeps substr
  // within range.
  const size_t first = std::min(text.find(' '), text.size());
  Keys().KeyBinds[code] = LowerCase(std::string_view(text).substr(0, first)) + text.substr(first);
}

// False means there is no command to show, which CmdBind then reports as unbound.
bool ShowBind(const std::string& line_word1, int code) {
  if (code < 0 || code >= kKeyCodeCount) return false;
  const std::string& bind = Keys().KeyBinds[code];
  if (bind.empty() || bind == "1") return false;
  ConsolePrint("\"" + line_word1 + "\" binded to \"" + bind + "\"");
  return true;
}

void UnbindAllCommands() {
  for (auto& bind : Keys().KeyBinds)
    if (!bind.empty()) bind = "1";
}

void AddBindLines(std::vector<std::string>& lines) {
  // The built-in start state, kept apart from the live one to tell which keys need an "unbind"
  // line. F1 starts as "vote yes", so clearing it must be written down.
  static const KeyBindState start = InitialKeyBinds();
  for (int code = 0; code < kKeyCodeCount; ++code) {
    const std::string& bind = Keys().KeyBinds[code];
    // A code without a name cannot be read back, so it is not written.
    if (KeyName(code).empty()) continue;
    if (!bind.empty() && bind != "1") {
      lines.push_back("bind " + KeyName(code) + " " + bind);
      continue;
    }
    // A key that starts with a bind and was unbound on purpose is written as
    // unbound, or reading the file back into a start state would bind it
    // again. A key that now holds an action has its own line instead.
    const std::string& was = start.KeyBinds[code];
    const bool holds_action =
        std::find(std::begin(Keys().ActionKeys), std::end(Keys().ActionKeys), code) != std::end(Keys().ActionKeys);
    if (!was.empty() && was != "1" && !holds_action) lines.push_back("unbind " + KeyName(code));
  }
}

void AddActionLines(std::vector<std::string>& lines) {
  for (int slot = 0; slot < kActionKeyCount; ++slot) {
    const int32_t code = Keys().ActionKeys[slot];
    // Free slots have code 0 and produce no line.
    if (code <= 0 || code >= kKeyCodeCount || KeyName(code).empty()) continue;
    lines.push_back("bind " + KeyName(code) + " " + ActionName(slot));
  }
}

void DefaultControlsP1() {
  static constexpr int32_t kSlots[20] = {
      kKeyRight,  kKeyLeft, kKeyUp, kKeyDown,                 // moveright, moveleft, moveup, movedown
      kKeyMouse2, 0,        0,      0,                        // nextweapon, prevweapon, lookup, lookdown
      kKeyMouse1, 0,                                          // fire, center
      0,          0,        0,      0,        0, 0, 0, 0, 0,  // weapon0..weapon8
      kKeySpace,                                              // scoreboard
  };
  Vars().mouselook = 1;
  // This has to come before the copy: UnbindKey zeroes every slot that holds the code, so
  // afterwards it would wipe the new controls. It also takes these keys away from player 2.
  for (int code : {kKeyLeft, kKeyUp, kKeyRight, kKeyDown, kKeyMouse1, kKeyMouse2}) UnbindKey(code);
  // Overwrites slots 0-19 whole, so weapon keys chosen earlier are dropped too.
  std::copy(std::begin(kSlots), std::end(kSlots), Keys().ActionKeys);
  Keys().KeyBinds[FunctionKey(1)] = "vote yes";
  Keys().KeyBinds[FunctionKey(2)] = "vote no";
  Keys().KeyBinds[FunctionKey(10)] = "ready";
  Keys().KeyBinds[kKeyEnter] = "messagemode";
  ConsolePrint("player 1 controls now default.");
}

void DefaultControlsP2() {
  // The same actions of player 2 on letter keys, without a scoreboard key;
  // weapon0..weapon8 stay free.
  static constexpr char kLetters[19] = {
      'D', 'A', 'W', 'S',  // moveright, moveleft, moveup, movedown
      'Q', 0,   'T', 'F',  // nextweapon, prevweapon, lookup, lookdown
      'R', 0,              // fire, center
  };
  // The letters are released first, for player 1 as well, since a later UnbindKey would clear the
  // slots filled below. Entries not listed in the array are 0 and mean no key.
  for (char letter : kLetters)
    if (letter != 0) UnbindKey(LetterKey(letter));
  for (int i = 0; i < 19; ++i) Keys().ActionKeys[20 + i] = kLetters[i] != 0 ? LetterKey(kLetters[i]) : 0;
  ConsolePrint("player 2 controls now default.");
}

// Runs the command text of a key below the mouse codes; keys that hold only an action do nothing
// here.
void RunKeyBind(int code) {
  if (code <= 0 || code >= kFirstMouseCode) return;
  // A copy, because the command may itself rebind or reset this key while it runs.
  const std::string bind = Keys().KeyBinds[code];
  if (bind.empty() || bind == "1") return;
  auto& con = Console();
  auto& print = PrintState();
  const uint8_t was_quiet = print.quiet_output;
  con.NoHistory = 1;
  con.NoEcho = 1;
  print.quiet_output = 0;
  // The destructor puts the flags back on every way out, exceptions included. NoHistory and NoEcho
  // go to 0 whatever they were before, and quiet output returns only if it was on.
  struct Restore {
    uint8_t quiet;
    ~Restore() {
      Console().NoHistory = 0;
      Console().NoEcho = 0;
      if (quiet) PrintState().quiet_output = 1;
    }
  } restore{was_quiet};
  ConsoleExecuteLine(bind);
}

void RegisterBindCommands() {
  RegisterConsoleCommand("bind", CmdBind);
  RegisterConsoleCommand("unbind", CmdUnbind);
  RegisterConsoleCommand("unbindkeys", CmdUnbindKeys);
  RegisterConsoleCommand("p2unbindkeys", CmdP2UnbindKeys);
  RegisterConsoleCommand("p1defaultcontrols", CmdP1Default);
  RegisterConsoleCommand("p2defaultcontrols", CmdP2Default);
}

// Assigns into the same static object, so references obtained from Keys() remain valid.
void ResetKeyBinds() { Keys() = InitialKeyBinds(); }

}  // namespace vrl
