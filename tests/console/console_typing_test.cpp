/*
 * Drives the console's input line and the chat bar one character, key press or key release at a
 * time, and checks the text, cursor, scroll and sent lines that result. SetUp builds the state the
 * tests share: a reset console marked open, an empty clipboard and network hooks that decode
 * outgoing chat into RanQuiet(). Play turns a script of ints into key and character calls, and
 * Ran() reads back the command history. The chat bar tests call ToggleChatBar and ChatLineKey
 * directly, and set the time and game type by hand because opening the bar depends on them.
 */
#include "game/console/console_typing.h"

#include <string>
#include <vector>

#include "common/key_codes.h"
#include "game/console/console_exec.h"
#include "game/console/console_services.h"
#include "game/frame/hud.h"
#include "game/world/ports/net_port.h"
#include "tests/console/console_screen_fixture.h"

using namespace vrl;

namespace {

// Lines the console ran with history, oldest first.
std::vector<std::string> Ran() {
  // Entry 0 is the blank slot in front of the newest line, so the reversed copy stops one short of
  // rend() to leave it out. The history must hold at least that slot, which is why tests reset it
  // to {""} and not to an empty list.
  const auto& h = Console().CommandHistory;
  return std::vector<std::string>(h.rbegin(), h.rend() - 1);
}
// Chat lines the console sent as a server, as they were typed: "\\text" or
// "say_team text".
std::vector<std::string>& RanQuiet() {
  // A function static gives the network hooks, which capture nothing, a list to write to. It
  // outlives each test, so SetUp has to clear it.
  static std::vector<std::string> lines;
  return lines;
}
// kind, sender id (2), text length, text
void NoteChat(const uint8_t* m, size_t n) {
  if (n < 4) return;
  // The length byte is capped by the bytes that arrived: m[3] = 9 with n = 7 takes 3 characters,
  // so the copy stays inside the message.
  const std::string text(reinterpret_cast<const char*>(m + 4), std::min<size_t>(m[3], n - 4));
  RanQuiet().push_back((m[0] == 0x43 ? "say_team " : "\\") + text);
}
// The clipboard's text (set to empty by the fixture).
std::string& ClipText() { return *TestClipboard(); }

// Keys of a typing script: characters as they are, and these words.
constexpr int kLeft = 1000 + 37, kRight = 1000 + 39, kHome = 1000 + 36, kEnd = 1000 + 35, kDel = 1000 + 46,
              kPaste = 2000, kBack = 8;

class Typing : public vrltest::ConsoleScreenTest {
 protected:
  void SetUp() override {
    ConsoleScreenTest::SetUp();
    RanQuiet().clear();
    // ClipText() dereferences this, so it must hold a value, even an empty one, before a test uses
    // it.
    TestClipboard() = std::string();
    RegisterConsoleCommands();
    ResetPlayers();
    NetPort().SendToAll = [](const uint8_t* m, size_t n, bool) { NoteChat(m, n); };
    // Team chat goes to each team mate.
    NetPort().SendToPlayer = [](const Tplayer&, const uint8_t* m, size_t n, bool) { NoteChat(m, n); };
    Frame().ConsoleOpen = 1;
    ResetKeyBinds();
  }
  static std::string& Line() { return Console().ConsoleLine; }
  static int32_t Cursor() { return Console().ConsoleCursor; }
  // Named keys carry an offset of 1000 so that they cannot be mistaken for character codes. kPaste
  // is 2000 and must be tested first, or the second branch would send it as key 1000. Backspace
  // and Enter stay below 1000 and go in as characters.
  static void Play(const std::vector<int>& keys) {
    for (int k : keys) {
      if (k == kPaste) ConsoleLineKeyDown(45, true, false);  // Shift+Insert
      else if (k >= 1000) ConsoleLineKeyDown(k - 1000, false, false);
      else ConsoleLineChar(k);
    }
  }
  static std::vector<int> Chars(const std::string& s) { return std::vector<int>(s.begin(), s.end()); }
};

TEST_F(Typing, EditingTable) {
  struct Case {
    const char* name;
    std::string start;
    std::vector<int> keys;
    std::string line;
    int cursor;
  } cases[] = {
      {"typing appends", "", Chars("abc"), "abc", 3},
      {"braces, bar and tilde are ignored", "", {'a', '{', '|', '}', '~', 200, 7, 'b'}, "ab", 2},
      {"insert at the cursor", "", {'a', 'b', 'c', kLeft, kLeft, 'X'}, "aXbc", 2},
      {"backspace before the cursor", "", {'a', 'b', 'c', kLeft, kBack}, "ac", 1},
      {"backspace at position 0", "", {'a', 'b', kHome, kBack}, "ab", 0},
      {"delete after the cursor", "", {'a', 'b', 'c', kHome, kDel}, "bc", 0},
      {"delete at the end", "", {'a', 'b', kDel}, "ab", 2},
      {"left stops at 0, right at the end", "", {'a', kLeft, kLeft, kRight, kRight, kRight}, "a", 1},
      {"end puts the cursor at the end", "", {'a', 'b', kHome, kEnd}, "ab", 2},
      {"the opening key's backquote goes", "`", {'x'}, "x", 1},
      {"the opening key's caret goes", "^", {'y'}, "y", 1},
      {"paste in the middle", "", {'a', 'b', kLeft, kPaste}, "aXYb", 3},
  };
  for (const auto& c : cases) {
    Line() = c.start;
    // Assigning the line does not move the cursor, so it is put at the end by hand, where typing
    // the start text would have left it.
    Console().ConsoleCursor = static_cast<int32_t>(c.start.size());
    ClipText() = "XY";
    Play(c.keys);
    EXPECT_EQ(Line(), c.line) << c.name;
    EXPECT_EQ(Cursor(), c.cursor) << c.name;
  }
}

TEST_F(Typing, LineStaysWithin255Characters) {
  Play(Chars(std::string(300, 'a')));
  EXPECT_EQ(Line().size(), 255u);
  EXPECT_EQ(Cursor(), 255);

  // A paste that does not fit is cut, not refused: 250 characters leave room for 5 of the 20 on
  // the clipboard.
  Line() = std::string(250, 'b');
  Console().ConsoleCursor = 250;
  ClipText() = std::string(20, 'c');
  ConsoleLineKeyDown('V', false, true);  // Ctrl+V
  EXPECT_EQ(Line().size(), 255u);
  EXPECT_EQ(Line().substr(250), "ccccc");
  EXPECT_EQ(Cursor(), 255);
}

TEST_F(Typing, EnterRunsTheLineAndEmptiesIt) {
  Console().ConsoleScroll = 3;
  Play({13});
  EXPECT_TRUE(Ran().empty());  // an empty line is not run
  Play(Chars("echo hi"));
  Play({13});
  ASSERT_EQ(Ran(), std::vector<std::string>{"echo hi"});
  EXPECT_EQ(Line(), "");
  EXPECT_EQ(Cursor(), 0);
  EXPECT_EQ(Console().ConsoleScroll, 0);
}

TEST_F(Typing, KeysDoNothingWhileTheConsoleIsClosed) {
  Frame().ConsoleOpen = 0;
  Play({'a', kLeft, 13});
  EXPECT_EQ(Line(), "");
  EXPECT_TRUE(Ran().empty());
}

TEST_F(Typing, CtrlEnterSendsTheLineAsChat) {
  struct Case {
    const char* line;
    const char* sent;
  } cases[] = {{"hello", "\\hello"}, {"\\hello", "\\hello"}};
  for (const auto& c : cases) {
    // The history is emptied for each case so that Ran() returns this case's line alone. The
    // second case shows that a backslash already in front is not doubled.
    Console().CommandHistory = {""};
    Line() = c.line;
    Frame().ConsoleOpen = 0;  // works with the console closed too
    ConsoleLineKeyDown(kKeyEnter, false, true);
    ASSERT_EQ(Ran(), std::vector<std::string>{c.sent});
    EXPECT_EQ(Line(), "");
  }
}

TEST_F(Typing, PageKeysScrollWithinTheHistory) {
  // The scroll limit is lines + 1 - 240 / 15, here 20 + 1 - 16 = 5. Ten presses of Page Up stop
  // there, and one Page Down takes a single step back to 4.
  for (int i = 0; i < 20; ++i) ConsolePrint("line " + std::to_string(i));
  for (int i = 0; i < 10; ++i) ConsoleLineKeyDown(33, false, false);
  EXPECT_EQ(Console().ConsoleScroll, 20 + 1 - 240 / 15);
  ConsoleLineKeyDown(34, false, false);
  EXPECT_EQ(Console().ConsoleScroll, 4);
  ConsoleLineKeyDown(35, false, false);  // End
  EXPECT_EQ(Console().ConsoleScroll, 0);
  ConsoleLineKeyDown(34, false, false);
  EXPECT_EQ(Console().ConsoleScroll, 0);

  Console().ConsoleScroll = 0;
  ClearConsoleHistory();
  for (int i = 0; i < 10; ++i) ConsolePrint("x");
  ConsoleLineKeyDown(33, false, false);  // 10 + 1 - 16: no scrolling at all
  EXPECT_EQ(Console().ConsoleScroll, 0);
}

TEST_F(Typing, UpAndDownWalkTheHistory) {
  // Up moves from the blank slot to "newest", then to "older", and the third press stays there.
  // Three presses of Down come back through "newest" to the blank slot and stay on it.
  Console().CommandHistory = {"", "newest", "older"};
  ConsoleLineKeyUp(kKeyUp);
  EXPECT_EQ(Line(), "newest");
  ConsoleLineKeyUp(kKeyUp);
  ConsoleLineKeyUp(kKeyUp);  // stops at the oldest
  EXPECT_EQ(Line(), "older");
  EXPECT_EQ(Cursor(), 5);
  ConsoleLineKeyUp(kKeyDown);
  ConsoleLineKeyUp(kKeyDown);
  ConsoleLineKeyUp(kKeyDown);
  EXPECT_EQ(Line(), "");

  Console().CommandHistory = {""};
  Console().CommandHistoryIndex = 0;
  ConsoleLineKeyUp(kKeyUp);
  EXPECT_EQ(Line(), "");
}

TEST_F(Typing, TabCompletionTable) {
  RegisterTypingCommands();
  struct Case {
    const char* typed;
    const char* line;
    std::vector<std::string> printed;
  } cases[] = {
      {"nex", "nextplayer ", {}},
      {"MA", "map", {" ", "> map", "> mapinfo", "> maplist"}},
      {"map", "map", {" ", "> map", "> mapinfo", "> maplist"}},
      {"mapl", "maplist ", {}},
      {"zz", "zz", {}},
  };
  for (const auto& c : cases) {
    // A single match is completed with a blank after it. Several matches are listed after a " "
    // line, even when the typed word is itself a full name, as "map" is. Matching ignores case, so
    // "MA" becomes "map".
    Console().CommandNames = {"map", "mapinfo", "maplist", "name", "nextplayer"};
    ClearConsoleHistory();
    Line() = c.typed;
    ConsoleLineKeyUp(kKeyTab);  // the key release runs the completion
    EXPECT_EQ(Line(), c.line) << c.typed;
    EXPECT_EQ(Cursor(), static_cast<int32_t>(Line().size()));
    std::vector<std::string> printed;
    for (size_t i = ConsoleHistorySize(); i-- > 0;) printed.push_back(ConsoleHistoryLine(i));
    EXPECT_EQ(printed, c.printed) << c.typed;
  }
  // With no command names to match, completion must leave the typed text as it is.
  Console().CommandNames.clear();
  Line() = "ma";
  CompleteCommand("ma");
  EXPECT_EQ(Line(), "ma");
}

TEST_F(Typing, ChatBarOpensByModeAndGame) {
  Frame().FrameTime = 10000;
  Vars().gametype = GT_DEATHMATCH;
  ToggleChatBar(true);  // messagemode2 outside a team game: plain chat
  EXPECT_EQ(Frame().ChatOpen, 1);
  EXPECT_EQ(ChatBar().ChatTeam, 0);
  EXPECT_EQ(ControlFrame().ChatOpen, 1);
  ToggleChatBar(false);
  EXPECT_EQ(Frame().ChatOpen, 0);

  Vars().gametype = GT_CTF;
  ToggleChatBar(true);
  EXPECT_EQ(ChatBar().ChatTeam, 1);
  // Closes the bar again, so that the next check starts from a closed one.
  ToggleChatBar(true);

  // Until FrameTime reaches KeyLockUntil a toggle is ignored. The lock ends at equality: 10000 is
  // refused and 10400 opens the bar.
  Frame().KeyLockUntil = 10400;  // a console toggle or menu Enter just happened
  ToggleChatBar(false);
  EXPECT_EQ(Frame().ChatOpen, 0);
  Frame().FrameTime = 10400;
  ToggleChatBar(false);
  EXPECT_EQ(Frame().ChatOpen, 1);
  ToggleChatBar(false);

  Match().DemoPlaying = 1;
  ToggleChatBar(false);
  EXPECT_EQ(Frame().ChatOpen, 0);
}

TEST_F(Typing, ChatBarTypingAndSending) {
  // A host with its own player, so a chat line is sent.
  SetNetworkRole(NetRole::kServer);
  Tplayer me;
  me.name = "me";
  me.team = 0;
  ASSERT_GE(RegisterPlayer(me), 0);
  StartGraph(VideoBackend::Null, 640, 480);
  MakeFont(0, 10, 10);
  Frame().FrameTime = 5000;
  Frame().ConsoleOpen = 0;
  ChatLineKey('a');  // closed: nothing
  EXPECT_EQ(ChatBar().ChatText, "");
  // The mixed case shows that the bind is matched without regard to case. With this bind Enter
  // sends the text but leaves the bar open, because the bind's own toggle will close it; closing
  // it here as well would make that toggle open it again.
  Keys().KeyBinds[kKeyEnter] = "MessageMode";
  ToggleChatBar(false);
  ChatLineKey(13);  // empty: nothing sent
  EXPECT_TRUE(RanQuiet().empty());
  for (char c : std::string("hello|")) ChatLineKey(c);
  ChatLineKey(8);
  EXPECT_EQ(ChatBar().ChatText, "hell");
  ChatLineKey(13);
  EXPECT_EQ(RanQuiet(), std::vector<std::string>{"\\hell"});
  EXPECT_EQ(ChatBar().ChatText, "");
  EXPECT_EQ(Frame().ChatOpen, 1);  // Enter's bind "messagemode" closes it

  // Narrower than the screen width - 220 pixels: 41 glyphs of 10.
  for (int i = 0; i < 60; ++i) ChatLineKey('w');
  EXPECT_EQ(ChatBar().ChatText.size(), 41u);

  // With any other bind on Enter nothing else would close the bar, so sending has to close it.
  Keys().KeyBinds[kKeyEnter] = "+attack";
  Vars().gametype = GT_TEAMPLAY;
  Tplayer mate;
  mate.name = "mate";
  mate.team = 0;
  mate.remote = 1;
  ASSERT_GE(RegisterPlayer(mate), 0);
  ChatBar().ChatTeam = 1;
  ChatBar().ChatText = "go";
  ChatLineKey(13);
  EXPECT_EQ(RanQuiet().back(), "say_team go");
  EXPECT_EQ(Frame().ChatOpen, 0);
}

TEST_F(Typing, ChatBarDrawing) {
  StartGraph(VideoBackend::Soft, 640, 100);
  MakeFont(0, 6, 8);
  MakeFont(1, 6, 8);
  auto& g = Frame().PowerGraph;
  g.Clear(0xFFFFFFFF);  // the bar multiplies what lies under it
  g.BeginScene();
  DrawChatLine(0);
  EXPECT_EQ(Pixel(300, 72), 0xFFFFFFu);  // closed: nothing
  Frame().FrameTime = 1000;
  ToggleChatBar(false);
  ChatBar().ChatText = "hi";
  Vars().menucolor = 8;  // red
  DrawChatLine(0);       // y = 100 - 0 - 32
  // White under a multiplying bar shows the bar's own colour, so pure red is expected. The bar
  // starts at y = 68, which puts row 72 inside it and row 60 above it.
  EXPECT_EQ(Pixel(300, 72), 0xFF0000u);
  EXPECT_EQ(Pixel(127, 72), 0xFFFFFFu);  // the text
  EXPECT_EQ(Pixel(117, 72), 0xFFFFFFu);  // the prompt
  EXPECT_EQ(Pixel(300, 60), 0xFFFFFFu);
  ChatBar().ChatTeam = 1;
  // On black the multiplied bar stays black, so the yellow at the prompt can only come from the
  // glyph.
  g.Clear(0xFF000000);
  DrawChatLine(0);
  EXPECT_EQ(Pixel(117, 72), 0xFFFF00u);  // the team prompt in yellow
}

}  // namespace
