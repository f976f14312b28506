// Key names, action slots and console binds.
#include "game/console/key_binds.h"

#include "common/key_codes.h"
#include "common/text_words.h"
#include "tests/console/console_fixture.h"

namespace vrltest {
namespace {

// Checks how key names, key codes, action slots and command binds fit together. The tests call the
// key functions directly or run lines through Say, which returns what was printed, and then read
// the tables in Keys(). ActionKeys is indexed by action and holds a key code, while KeyBinds is
// indexed by key code and holds command text. Binding a key in one table has to clear it from the
// other, and many checks look at both sides.
class BindTest : public ConsoleTest {};

TEST_F(BindTest, EveryKeyNameRoundTripsThroughItsCode) {
  int named = 0;
  for (int code = 1; code < vrl::kKeyCodeCount; ++code) {
    const std::string& name = vrl::KeyName(code);
    if (name.empty()) continue;
    ++named;
    SCOPED_TRACE(name);
    // The parser accepts lower case only ("A" gives 0 in the next test), so the name is lowered
    // first.
    const int back = vrl::KeyCodeFromLowerName(vrl::LowerCase(name));
    // Two names belong to codes that the parser maps elsewhere.
    if (code == 42) EXPECT_EQ(back, 106);
    else if (code == 244) EXPECT_EQ(back, 252);
    else EXPECT_EQ(back, code);
  }
  // The loop skips codes without a name, so a name lost from the table would go unnoticed without
  // this count.
  EXPECT_EQ(named, 93);
  EXPECT_EQ(vrl::KeyName(0), "unbinded");
  EXPECT_EQ(vrl::KeyName(27), "");   // Esc has no name
  EXPECT_EQ(vrl::KeyName(300), "");  // out of range
}

TEST_F(BindTest, NameParsingSpecialCases) {
  // Code 0 means that the name is no key. Numbers must be in range and written plainly: f1 is 112,
  // but f0, f01 and f13 give 0. The mouse buttons are not in one row: 1 to 3 are 250 to 252, and 4
  // to 8 are 245 to 249.
  struct C {
    const char* name;
    int code;
  } cases[] = {{"a", 65},         {"z", 90},           {".", 46},         {"/", 47},         {"0", 48},
               {"9", 57},         {":", 58},           {";", 59},         {"-", 0},          {"space", 32},
               {"enter", 13},     {"num0", 96},        {"num9", 105},     {"num.", 110},     {"num*", 106},
               {"f1", 112},       {"f12", 123},        {"f13", 0},        {"f0", 0},         {"f01", 0},
               {"mbutton1", 250}, {"mbutton3", 252},   {"mbutton4", 245}, {"mbutton8", 249}, {"mbutton9", 0},
               {"mwheelup", 253}, {"mwheeldown", 254}, {"escape", 0},     {"", 0},           {"A", 0},
               {"delete", 46},    {"leftarrow", 37},   {"downarrow", 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vrl::KeyCodeFromLowerName(c.name), c.code);
  }
}

TEST_F(BindTest, StartState) {
  const auto& k = vrl::Keys();
  EXPECT_EQ(k.KeyBinds[112], "vote yes");
  EXPECT_EQ(k.KeyBinds[113], "vote no");
  EXPECT_EQ(k.KeyBinds[121], "ready");
  // "1" is the text of a key that has no command, the same value that unbind writes. Entries with
  // an empty string are a separate case, and unbindkeys leaves them empty.
  EXPECT_EQ(k.KeyBinds[65], "1");
  EXPECT_EQ(k.KeyBinds[42], "1");
  EXPECT_EQ(k.KeyBinds[0], "");
  EXPECT_EQ(k.KeyBinds[106], "");
  EXPECT_EQ(k.KeyBinds[244], "");
  EXPECT_EQ(k.KeyBinds[27], "");
  for (int s = 0; s < vrl::kActionKeyCount; ++s) EXPECT_EQ(k.ActionKeys[s], 0);
  EXPECT_EQ(vrl::ActionName(19), "scoreboard");
  EXPECT_EQ(vrl::ActionName(38), "p2weapon8");
  EXPECT_EQ(vrl::FindAction("p2center"), 29);
  EXPECT_EQ(vrl::FindAction("jump"), -1);
}

TEST_F(BindTest, BindToActionsAndCommands) {
  auto& k = vrl::Keys();
  Say("bind mbutton1 fire");
  // Slot 8 is fire and 250 is the code of mbutton1.
  EXPECT_EQ(k.ActionKeys[8], 250);
  EXPECT_EQ(Say("bind mbutton1"), Lines{"\"mbutton1\" binded to \"fire\""});
  // The key moves to another action: fire has no key any more.
  Say("bind mbutton1 moveup extra words");
  EXPECT_EQ(k.ActionKeys[8], 0);
  EXPECT_EQ(k.ActionKeys[2], 250);
  // A command removes the key from its action.
  Say("bind mbutton1 Say Hello There");
  EXPECT_EQ(k.ActionKeys[2], 0);
  // The first word of the command is put in lower case, while the rest keeps its case.
  EXPECT_EQ(k.KeyBinds[250], "say Hello There");
  EXPECT_EQ(Say("bind mbutton1"), Lines{"\"mbutton1\" binded to \"say Hello There\""});
  // And an action removes its command.
  Say("bind mbutton1 lookup");
  EXPECT_EQ(k.KeyBinds[250], "1");
  EXPECT_EQ(k.ActionKeys[6], 250);
  // A double blank ends the command text.
  Say("bind x echo One  Two");
  EXPECT_EQ(k.KeyBinds[88], "echo One");
  // "." is the Delete key.
  Say("bind . messagemode");
  EXPECT_EQ(k.KeyBinds[46], "messagemode");
  // A name that is no key does nothing.
  EXPECT_EQ(Say("bind escape fire"), Lines{});
  EXPECT_EQ(k.ActionKeys[8], 0);
  EXPECT_EQ(Say("bind escape"), Lines{"\"escape\" possibly unbinded"});
  EXPECT_EQ(Say("bind q"), Lines{"\"q\" is unbinded"});
  // Quotes only: empty on the raw line, not on the working copy.
  EXPECT_EQ(Say("bind q \"\"fire"), Lines{});  // "fire" is an action: no alias needed
  EXPECT_EQ(k.ActionKeys[8], 81);
  EXPECT_EQ(Say("bind w  \"echo\""), Lines{"\"w\" is unbinded"});  // word 2 empty: show mode
  // Called directly, because the console line above with an empty word ends in show mode and never
  // gets to the check for an empty command.
  vrl::BindCommand("bind w", "", 87);
  // Starting one line back from the current count picks out just the last line printed.
  EXPECT_EQ(PrintedSince(vrl::ConsoleLinesPrinted() - 1), Lines{"^1Invalid alias"});
  EXPECT_EQ(k.KeyBinds[87], "1");
}

TEST_F(BindTest, ShowOrderFindsTheFirstAction) {
  auto& k = vrl::Keys();
  // The slots are written directly, because bind would free the first slot before filling the
  // second.
  k.ActionKeys[0] = 65;  // moveright
  k.ActionKeys[6] = 65;  // lookup is searched first
  EXPECT_EQ(Say("bind a"), Lines{"\"a\" binded to \"lookup\""});
}

TEST_F(BindTest, UnbindCommands) {
  auto& k = vrl::Keys();
  EXPECT_EQ(Say("unbind"), Lines{"Usage: unbind <key>"});
  Say("bind f1 fire");
  EXPECT_EQ(Say("unbind F1"), Lines{"f1 unbinded."});
  EXPECT_EQ(k.ActionKeys[8], 0);
  EXPECT_EQ(k.KeyBinds[112], "1");
  EXPECT_EQ(Say("unbind nokey"), Lines{"nokey unbinded."});
  // "nokey" has code 0, so the command clears entry 0, which was empty at the start and now holds
  // "1".
  EXPECT_EQ(k.KeyBinds[0], "1");

  vrl::DefaultControlsP1();
  vrl::DefaultControlsP2();
  Say("unbindkeys");
  for (int s = 0; s < 20; ++s) EXPECT_EQ(k.ActionKeys[s], 0);
  // Slots 0 to 19 belong to player 1 and the rest to player 2. unbindkeys must leave player 2's
  // first key, 68, in place.
  EXPECT_EQ(k.ActionKeys[20], 68);
  EXPECT_EQ(k.KeyBinds[13], "1");
  EXPECT_EQ(k.KeyBinds[27], "");  // empty entries stay empty
  Say("bind k echo hi");
  Say("p2unbindkeys");
  for (int s = 20; s < vrl::kActionKeyCount; ++s) EXPECT_EQ(k.ActionKeys[s], 0);
  // The command for player 2 clears action slots only, so a command bound to a key survives it.
  EXPECT_EQ(k.KeyBinds[75], "echo hi");
}

TEST_F(BindTest, DefaultControls) {
  auto& k = vrl::Keys();
  vrl::Vars().mouselook = 0;
  Say("bind leftarrow echo x");
  // Key 37 now has a command and also sits in a slot of player 2. The defaults give it to player
  // 1's slot 1, so both older uses have to go.
  k.ActionKeys[30] = 37;
  EXPECT_EQ(Say("p1defaultcontrols"), Lines{"player 1 controls now default."});
  EXPECT_EQ(vrl::Vars().mouselook, 1);
  // One key code for each slot, in slot order, with 0 for an action without a key. The last entry
  // puts 32, the space key, on scoreboard.
  const int32_t p1[20] = {39, 37, 38, 40, 251, 0, 0, 0, 250, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32};
  for (int s = 0; s < 20; ++s) EXPECT_EQ(k.ActionKeys[s], p1[s]) << s;
  EXPECT_EQ(k.ActionKeys[30], 0);
  EXPECT_EQ(k.KeyBinds[37], "1");
  EXPECT_EQ(k.KeyBinds[13], "messagemode");
  EXPECT_EQ(k.KeyBinds[121], "ready");
  EXPECT_EQ(Say("p2defaultcontrols"), Lines{"player 2 controls now default."});
  const int32_t p2[19] = {68, 65, 87, 83, 81, 0, 84, 70, 82, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int s = 0; s < 19; ++s) EXPECT_EQ(k.ActionKeys[20 + s], p2[s]) << s;
}

TEST_F(BindTest, KeyReleaseRunsItsBindWithoutEchoOrHistory) {
  Say("bind k echo Pressed");
  Say("bind mbutton4 echo Mouse");
  // Quiet output is switched on beforehand to show that the bind still prints its echo and that
  // the setting is back at 1 afterwards.
  vrl::PrintState().quiet_output = 1;
  const auto before = vrl::ConsoleLinesPrinted();
  const size_t history = vrl::Console().CommandHistory.size();
  vrl::RunKeyBind(75);
  EXPECT_EQ(PrintedSince(before), Lines{"Pressed"});
  // A bind leaves the history as it was, so keys pressed in play do not push out typed commands.
  EXPECT_EQ(vrl::Console().CommandHistory.size(), history);
  EXPECT_EQ(vrl::Console().NoEcho, 0);
  EXPECT_EQ(vrl::Console().NoHistory, 0);
  // echo leaves output on; the runner sets QuietOutput again as it was.
  EXPECT_EQ(vrl::PrintState().quiet_output, 1);
  vrl::PrintState().quiet_output = 0;
  Say("bind j fraglimit 9");
  const auto before2 = vrl::ConsoleLinesPrinted();
  vrl::RunKeyBind(74);
  EXPECT_EQ(PrintedSince(before2), Lines{"\"fraglimit\" is set to \"9\""});
  // Mouse binds are kept but never run.
  const auto before3 = vrl::ConsoleLinesPrinted();
  // 245 is mbutton4, which has a command from above, yet nothing is printed. Code 0 and the far
  // too large 999 must be ignored as well.
  vrl::RunKeyBind(245);
  vrl::RunKeyBind(0);
  vrl::RunKeyBind(999);
  EXPECT_EQ(PrintedSince(before3), Lines{});
}

}  // namespace
}  // namespace vrltest
