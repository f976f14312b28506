// The key router: one key fed to each state of the program, through the
// window's key events, and who saw it, who used it, who took it.
#include "game/app/key_router.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "game/app/console_passes.h"
#include "game/app/window_events.h"
#include "game/console/key_binds.h"
#include "game/menu/address_box.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_state.h"
#include "game/net/net_state.h"
#include "game/platform/input_events.h"
#include "game/world/ports/console_print.h"
#include "tests/app/app_fixture.h"

namespace {

using namespace vrl;

// Key codes whose binds ran, in the order they ran. The probe command's lambda captures nothing,
// so it records here and not in a fixture member; the list outlives each test.
std::vector<int>& Binds() {
  static std::vector<int> b;
  return b;
}

// Turns a mask of handlers into names, bit i standing for KeyHandlers()[i], so the names come out
// in list order. A mask of 5 (bits 0 and 2) gives "window" and "chat line". The list must not
// outgrow the 32 bits of the mask.
std::vector<std::string> Names(uint32_t bits) {
  std::vector<std::string> out;
  const auto handlers = KeyHandlers();
  for (size_t i = 0; i < handlers.size(); ++i)
    if (bits & (uint32_t{1} << i)) out.emplace_back(handlers[i].name);
  return out;
}

// A handler's position in the list, the number KeyRoute::taken_by is compared with; -1 for a name
// not in the list, as taken_by is when no handler took the key.
int Place(const std::string& name) {
  const auto handlers = KeyHandlers();
  for (size_t i = 0; i < handlers.size(); ++i)
    if (handlers[i].name == name) return static_cast<int>(i);
  return -1;
}

class KeyRouter : public vrltest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The list is shared by all tests and by the rows of the tables, which call SetUp() again, so
    // what an earlier row recorded has to go.
    Binds().clear();
    // Every key is bound to a line that tells which key ran it.
    RegisterConsoleCommand("probe", [](const ConsoleLine& l) { Binds().push_back(std::stoi(l.word1)); });
    // Code 0 stays unbound. The bind of 'F' (70) is "probe 70", and the probe command reads the 70
    // back as a number.
    for (int code = 1; code < kKeyCodeCount; ++code) Keys().KeyBinds[code] = "probe " + std::to_string(code);
    // The address box cases compare the whole text, so anything left in it would spoil them.
    AddressBox().text.clear();
    // The start is a plain running game; each case then sets only what its own state needs.
    Frame().InMenu = 0;
    Frame().FrameTime = 10000;
  }
  void TearDown() override {
    AddressBox().text.clear();
    AppTest::TearDown();
  }
};

// Pins names and order together. The order decides who sees a key first, and Names() and Place()
// go by position, so a handler added or moved has to be entered here too.
TEST_F(KeyRouter, OneListInItsOrder) {
  std::vector<std::string> names;
  for (const KeyHandler& h : KeyHandlers()) names.emplace_back(h.name);
  EXPECT_EQ(names, (std::vector<std::string>{"window", "console", "chat line", "menu edit field", "address box",
                                             "pressed in the menu", "team choice", "in-game menu", "front-end menu",
                                             "binds"}));
}

// The last three fields are modifier flags, all off here. Cases that need one, such as Ctrl+Enter
// with the second flag set, build the event by hand.
KeyEvent Up(int code) { return {KeyStage::kUp, code, false, false, false}; }
KeyEvent Down(int code) { return {KeyStage::kDown, code, false, false, false}; }
// The code here is the character typed, so 'a' and 'A' differ, while Up() and Down() take the code
// of a key.
KeyEvent Char(int code) { return {KeyStage::kChar, code, false, false, false}; }
// The frame's poll carries no key of its own, hence code 0: what it records comes from the held
// input, so Hold() has to run before it.
KeyEvent Poll() { return {KeyStage::kFrame, 0, false, false, false}; }

// Holds keys and buttons (input codes) in this frame's poll, with the
// pointer moved and the left button clicked.
void Hold(std::initializer_list<int> codes) {
  auto& in = Frame().DXInput;
  for (int code : codes) {
    InputEvent ev;
    // The mouse codes form one run that begins with kKeyMouse4 and ends with kKeyMouse3, so the
    // bounds are in this order on purpose.
    const bool button = code >= kKeyMouse4 && code <= kKeyMouse3;
    ev.kind = button ? InputKind::ButtonDown : InputKind::KeyDown;
    // Input events number the buttons from 1: kKeyMouse1 gives 1 and kKeyMouse4, which lies before
    // it in the codes, gives 4. Keys keep their code.
    ev.code = button ? (code >= kKeyMouse1 ? code - kKeyMouse1 + 1 : code - kKeyMouse4 + 4) : code;
    in.Feed(ev);
  }
  // Every call adds a motion, so that a case can tell whether the pages were given it or not.
  InputEvent move;
  move.kind = InputKind::Move;
  move.dx = 3;
  in.Feed(move);
  // Comes after the feeding, so that the state polled next includes all of the events.
  in.Update();
  // The click is a flag of its own and not worked out from the buttons fed, so it is set even when
  // no button is among the codes.
  Frame().MouseClicked = 1;
}

// Looks at every code, the motion and the click. The counter is an int because one of 8 bits would
// wrap and never end the loop if there were 256 codes.
bool NothingRecorded() {
  for (int code = 0; code < kKeyCodeCount; ++code)
    if (MenuInputDown(static_cast<uint8_t>(code))) return false;
  return !MenuPointerMoved() && !MenuClicked();
}

// Each row starts from a fresh fixture, routes one event and checks who used it, who took it, who
// saw it and what it did. Using and taking are apart: a character typed in the chat line is used
// there and still goes on to the later handlers, so its taken_by is "".
TEST_F(KeyRouter, EachStateHasItsHandler) {
  struct Case {
    const char* state;
    // A plain function pointer, so the lambda can capture nothing and reaches the state through
    // the global accessors only.
    void (*setup)();
    KeyEvent key;
    std::vector<std::string> used;  // the handlers that used the key, in order
    const char* taken_by;           // the one that took it, "" when none did
    bool (*effect)();               // what the key did
  } cases[] = {
      {"console open: a released key",
       [] { Frame().ConsoleOpen = 1; },
       Up('F'),
       {"console"},
       "console",
       [] { return Binds().empty(); }},
      {"console open: the history",
       [] {
         Frame().ConsoleOpen = 1;
         // Up has to bring back entry 1 and not the blank entry 0.
         Console().CommandHistory = {"", "newest"};
       },
       Up(kKeyUp),
       {"console"},
       "console",
       [] { return Console().ConsoleLine == "newest"; }},
      {"console open: a key pressed",
       [] {
         Frame().ConsoleOpen = 1;
         Console().ConsoleLine = "ab";
         // The cursor stands behind both characters, so one step left (code 37) must give 1.
         Console().ConsoleCursor = 2;
       },
       Down(37),
       {"console"},
       "console",
       [] { return Console().ConsoleCursor == 1; }},
      {"console open: Esc goes on to the in-game menu",
       [] { Frame().ConsoleOpen = 1; },
       Up(kKeyEsc),
       {"in-game menu"},
       "",
       [] { return Frame().GameMenuShown == 1 && Binds().empty(); }},
      {"console closed: the console key opens it",
       [] { Frame().ChatOpen = 1; },
       Up(kKeyConsole1),
       {"console"},
       "console",
       [] { return Frame().ConsoleOpen == 1 && Frame().ChatOpen == 0 && Binds().empty(); }},
      {"chat line open: Esc closes only the chat line",
       [] { Frame().ChatOpen = 1; },
       Up(kKeyEsc),
       {"chat line"},
       "chat line",
       [] { return Frame().ChatOpen == 0 && Frame().GameMenuShown == 0; }},
      {"chat line open: a typed character",
       [] { Frame().ChatOpen = 1; },
       Char('a'),
       {"chat line"},
       "",
       [] { return ChatBar().ChatText == "a"; }},
      {"chat line open: only Enter reaches the binds",
       [] { Frame().ChatOpen = 1; },
       Up('G'),
       {},
       "",
       [] { return Binds().empty(); }},
      {"menu edit field: a typed character",
       [] {
         Frame().InMenu = 1;
         Frame().MenuEditActive = 1;
         Menu().MenuEditField = 1;
         // Room for the one character the row types.
         Menu().MenuEditMaxLen = 10;
       },
       Char('q'),
       {"menu edit field"},
       "",
       [] { return Menu().MenuEditText == "q"; }},
      {"menu edit field: the console key stays shut",
       [] {
         Frame().InMenu = 1;
         // Set without MenuEditField: this flag alone keeps the console key from opening the
         // console.
         Frame().MenuEditActive = 1;
       },
       Up(kKeyConsole2),
       {},
       "",
       [] { return Frame().ConsoleOpen == 0; }},
      {"menu edit field with the console open: both get the character",
       [] {
         // The console uses a character without taking it, so the same event also reaches the edit
         // field further down the list.
         Frame().InMenu = 1;
         Frame().MenuEditActive = 1;
         Frame().ConsoleOpen = 1;
         Menu().MenuEditField = 1;
         Menu().MenuEditMaxLen = 10;
       },
       Char('x'),
       {"console", "menu edit field"},
       "",
       [] { return Menu().MenuEditText == "x" && Console().ConsoleLine == "x"; }},
      {"address box: a typed character",
       [] {
         Frame().InMenu = 1;
         // State 4 is the direct connect screen, the one with the address box.
         Net().LobbyState = 4;
       },
       Char('7'),
       {"address box"},
       "",
       [] { return AddressBox().text == "7"; }},
      {"address box: paste",
       [] {
         Frame().InMenu = 1;
         Net().LobbyState = 4;
         // The spaces round the address must be gone once it is pasted.
         TestClipboard() = std::string(" 10.0.0.1 ");
       },
       {KeyStage::kDown, 45, true, false, false},
       {"address box"},
       "",
       [] { return AddressBox().text == "10.0.0.1"; }},
      {"address box: the open console has the typing",
       [] {
         // The console does not take the character, so the address box still sees it and has to
         // hold back by itself while the console is open.
         Frame().InMenu = 1;
         Net().LobbyState = 4;
         Frame().ConsoleOpen = 1;
       },
       Char('7'),
       {"console"},
       "",
       [] { return AddressBox().text.empty() && Console().ConsoleLine == "7"; }},
      {"team choice: a row down",
       [] { ControlFrame().TeamMenuShown = 1; },
       Up(kKeyDown),
       {"team choice", "binds"},
       "",
       [] { return Frame().GameMenuRow == 1 && Binds() == std::vector<int>{kKeyDown}; }},
      {"in-game menu: a row down",
       [] { Frame().GameMenuShown = 1; },
       Up(kKeyDown),
       {"in-game menu", "binds"},
       "",
       [] { return Frame().GameMenuRow == 1 && Binds() == std::vector<int>{kKeyDown}; }},
      {"in-game menu: the team row opens the team choice, which does not join",
       [] {
         Tplayer me;
         RegisterPlayer(me);
         // In team play row 1 of the in-game menu is the team row.
         Vars().gametype = GT_TEAMPLAY;
         Frame().GameMenuShown = 1;
         // The team choice stands before the in-game menu in the list, so this Enter has already
         // passed it when the menu opens it. In the other order one key press would open the
         // choice and pick a team at once.
         Frame().GameMenuRow = 1;
       },
       Up(kKeyEnter),
       {"in-game menu", "binds"},
       "",
       [] { return ControlFrame().TeamMenuShown == 1 && Frame().GameMenuShown == 0 && Frame().GameMenuRow == 0; }},
      {"plain game: the key's bind", [] {}, Up('F'), {"binds"}, "", [] { return Binds() == std::vector<int>{'F'}; }},
      {"plain game: Pause stops the frames, and the key goes on",
       [] { Frame().DXTimer.MayProcess = true; },
       Up(kKeyPause),
       {"window", "binds"},
       "",
       [] { return !Frame().DXTimer.MayProcess && Binds() == std::vector<int>{kKeyPause}; }},
      {"plain game: Ctrl+Enter sends the console's line",
       [] { Console().ConsoleLine = "hi"; },
       {KeyStage::kDown, kKeyEnter, false, true, false},
       {"console"},
       "",
       [] { return Console().ConsoleLine.empty(); }},
      {"front-end menu: no bind", [] { Frame().InMenu = 1; }, Up('F'), {}, "", [] { return Binds().empty(); }},
      {"front-end menu: a key event records nothing for the pages",
       [] { Frame().InMenu = 1; },
       Down(kKeyEnter),
       {},
       "",
       [] { return NothingRecorded(); }},
      {"front-end menu: the frame's held input recorded for the pages",
       [] {
         Frame().InMenu = 1;
         // A key and a button from each end of the mouse codes, so both branches of the numbering
         // in Hold() are used.
         Hold({kKeyEnter, kKeyMouse1, kKeyMouse4});
       },
       Poll(),
       {"front-end menu"},
       "",
       [] {
         // Esc and the second button were not held and must read as up, which a handler that marks
         // everything as down would fail.
         return MenuInputDown(kKeyEnter) && MenuInputDown(kKeyMouse1) && MenuInputDown(kKeyMouse4) &&
                !MenuInputDown(kKeyEsc) && !MenuInputDown(kKeyMouse2) && MenuPointerMoved() && MenuClicked() &&
                Binds().empty();
       }},
      {"front-end menu with an edit field: Enter still reaches the page",
       [] {
         // An edit field is fed by character events, so the frame's poll passes it by and the page
         // still gets its Enter.
         Frame().InMenu = 1;
         Frame().MenuEditActive = 1;
         Menu().MenuEditField = 1;
         Hold({kKeyEnter});
       },
       Poll(),
       {"front-end menu"},
       "",
       [] { return MenuInputDown(kKeyEnter); }},
      {"front-end menu with the console open: the console takes the frame",
       [] {
         Frame().InMenu = 1;
         Frame().ConsoleOpen = 1;
         // Esc is among the held keys, and the console must stay open all the same: the poll only
         // keeps the input from the pages.
         Hold({kKeyEnter, kKeyEsc, kKeyMouse1});
       },
       Poll(),
       {"console"},
       "console",
       [] { return NothingRecorded() && Frame().ConsoleOpen == 1; }},
      {"a game's frame: nothing for the menu pages",
       [] { Hold({kKeyEnter}); },
       Poll(),
       {},
       "",
       [] { return NothingRecorded() && Binds().empty(); }},
  };
  for (const Case& c : cases) {
    // Called by hand for each row besides the calls made around the whole test, so SetUp() runs
    // twice before the first row and TearDown() twice after the last; both have to bear that.
    SetUp();
    c.setup();
    const KeyRoute route = RouteKey(c.key);
    EXPECT_EQ(Names(route.used), c.used) << c.state;
    const int taken = c.taken_by[0] != 0 ? Place(c.taken_by) : -1;
    EXPECT_EQ(route.taken_by, taken) << c.state;
    // Nothing after the handler that took the key saw it; every handler saw
    // a key that nobody took.
    const int last_seen = taken >= 0 ? taken : static_cast<int>(KeyHandlers().size()) - 1;
    std::vector<std::string> expect_seen;
    // A key taken by "chat line" (position 2) was seen by "window", "console" and "chat line"; one
    // that nobody took was seen by the whole list.
    for (int i = 0; i <= last_seen; ++i) expect_seen.emplace_back(KeyHandlers()[static_cast<size_t>(i)].name);
    EXPECT_EQ(Names(route.seen), expect_seen) << c.state;
    // Checked before TearDown(), which clears the state the effect reads.
    EXPECT_TRUE(c.effect()) << c.state;
    TearDown();
  }
}

// The window's key events reach the same list: a key pressed and the
// characters it types, a key released.
TEST_F(KeyRouter, WindowEventsWalkTheList) {
  Frame().ConsoleOpen = 1;
  for (char ch : std::string("go")) FormKeyPress(ch);
  FormKeyDown(37, false, false, false);  // Left
  FormKeyPress('!');
  // "go" leaves the cursor at 2, Left moves it to 1, and the "!" goes in between.
  EXPECT_EQ(Console().ConsoleLine, "g!o");
  FormKeyUp(kKeyConsole1, false, false);
  EXPECT_EQ(Frame().ConsoleOpen, 0);
  EXPECT_EQ(Console().ConsoleLine, "");
  // The console is shut now, so the release runs its bind. It is the only entry in the list:
  // neither the typing nor the console key ran one.
  FormKeyUp('F', false, false);
  EXPECT_EQ(Binds(), std::vector<int>{'F'});
}

// The open console over the menu: each row of its table lets its own input
// through to the pages and nothing else; where no row holds it takes the
// whole frame.
TEST_F(KeyRouter, TheOpenConsoleLetsThroughOnlyWhatItsTableNames) {
  struct Case {
    const char* state;
    void (*setup)();
    int x, y;                  // the pointer, menu coordinates
    std::vector<int> through;  // of Enter, Esc, Alt, Space and the left button held
    bool click, moved;         // the click and the motion let through
    bool taken;                // no row holds: the console took the frame
  } cases[] = {
      {"main page", [] {}, 320, 240, {}, false, false, true},
      {"message box: Enter and a press on OK",
       [] { PrintState().message_box_shown = 1; },
       318,
       280,
       {kKeyEnter, kKeyMouse1},
       false,
       false,
       false},
      {"message box: the button off OK",
       [] { PrintState().message_box_shown = 1; },
       50,
       50,
       {kKeyEnter},
       false,
       false,
       false},
      {"setup: Esc and a click on the back button",
       [] { Menu().MenuPage = kPageSetup; },
       50,
       440,
       {kKeyEsc},
       true,
       false,
       false},
      {"setup: a click off the back button",
       [] { Menu().MenuPage = kPageSetup; },
       300,
       90,
       {kKeyEsc},
       false,
       false,
       false},
      {"credits: everything",
       [] { Menu().MenuPage = kPageCredits; },
       50,
       440,
       {kKeyEnter, kKeyEsc, kKeyAlt, kKeySpace, kKeyMouse1},
       true,
       true,
       false},
      {"demos: Esc and a click on the back button",
       [] { Menu().MenuPage = kPageDemos; },
       50,
       440,
       {kKeyEsc},
       true,
       false,
       false},
      {"player 2: everything",
       [] { Menu().MenuPage = kPagePlayer2; },
       100,
       100,
       {kKeyEnter, kKeyEsc, kKeyAlt, kKeySpace, kKeyMouse1},
       true,
       true,
       false},
      {"player 2 with an edit field: nothing",
       [] {
         Menu().MenuPage = kPagePlayer2;
         // The same page as in the row above, but the field being edited stops the table's row
         // from holding, and the console takes the whole frame.
         Menu().MenuEditField = 1;
       },
       100,
       100,
       {},
       false,
       false,
       true},
      {"player 1", [] { Menu().MenuPage = kPagePlayer1; }, 100, 100, {}, false, false, true},
      {"connection choice: a press on a row",
       [] { Menu().MenuPage = kPageMultiplayer; },
       320,
       175,
       {kKeyMouse1},
       false,
       false,
       false},
      {"connection choice: a press on the next button",
       [] { Menu().MenuPage = kPageMultiplayer; },
       560,
       440,
       {},
       false,
       false,
       false},
      {"lobby failure: a click on OK",
       [] {
         Menu().MenuPage = kPageMultiplayer;
         // State 3 shows the failure message, whose OK button lies under the pointer. Only the
         // click passes; the held button does not.
         Net().LobbyState = 3;
       },
       318,
       345,
       {},
       true,
       false,
       false},
      {"direct connect: Enter, Alt and a click off the back button",
       [] {
         Menu().MenuPage = kPageMultiplayer;
         Net().LobbyState = 4;
       },
       300,
       250,
       {kKeyEnter, kKeyAlt},
       true,
       false,
       false},
      {"direct connect: a click on the back button",
       [] {
         Menu().MenuPage = kPageMultiplayer;
         // Here a click on the back button is the one kept from the page, the reverse of the setup
         // page. The frame still counts as not taken, as Enter and Alt go through.
         Net().LobbyState = 4;
       },
       50,
       440,
       {kKeyEnter, kKeyAlt},
       false,
       false,
       false},
      {"direct connect while a join is pending",
       [] {
         Menu().MenuPage = kPageMultiplayer;
         Net().LobbyState = 4;
         // A pending join switches the direct connect row off, so even Enter stays with the
         // console.
         Net().ConnectPending = 1;
       },
       300,
       250,
       {},
       false,
       false,
       true},
      {"server list: a click on a column's title",
       [] {
         Menu().MenuPage = kPageMultiplayer;
         Net().MultiplayerScreen = 4;
       },
       40,
       90,
       {},
       true,
       false,
       false},
      {"server list: a click on a row",
       [] {
         Menu().MenuPage = kPageMultiplayer;
         // The server list's row holds wherever the pointer is, so the frame is not taken although
         // nothing gets through at this point.
         Net().MultiplayerScreen = 4;
       },
       300,
       200,
       {},
       false,
       false,
       false},
      {"server settings",
       [] {
         Menu().MenuPage = kPageMultiplayer;
         // No row of the table names this screen, so unlike on the server list the console takes
         // the frame.
         Net().MultiplayerScreen = 2;
       },
       300,
       200,
       {},
       false,
       false,
       true},
      {"local game", [] { Menu().MenuPage = kPageLocalGame; }, 300, 200, {}, false, false, true},
  };
  std::set<std::string> rows_met;
  for (const Case& c : cases) {
    SetUp();
    // The size the menu coordinates are given in, so x and y go into the cursor unscaled.
    Frame().PowerGraph.Width = 640;
    Frame().PowerGraph.Height = 480;
    Frame().InMenu = 1;
    Frame().ConsoleOpen = 1;
    c.setup();
    // Notes every row of the table that holds in this case's state, whether or not it lets
    // anything through at the pointer's position.
    for (const OpenConsolePass& p : OpenConsolePasses())
      if (p.shown()) rows_met.insert(p.what);
    Frame().CursorX = c.x;
    Frame().CursorY = c.y;
    // All five codes, the motion and the click are there each time, so whatever is missing
    // afterwards was held back by the console.
    Hold({kKeyEnter, kKeyEsc, kKeyAlt, kKeySpace, kKeyMouse1});
    const KeyRoute route = RouteKey(Poll());
    EXPECT_EQ(route.taken_by, c.taken ? Place("console") : -1) << c.state;
    for (int code : {kKeyEnter, kKeyEsc, kKeyAlt, kKeySpace, kKeyMouse1}) {
      const bool through = std::find(c.through.begin(), c.through.end(), code) != c.through.end();
      EXPECT_EQ(MenuInputDown(static_cast<uint8_t>(code)), through) << c.state << ", code " << code;
    }
    EXPECT_EQ(MenuClicked(), c.click) << c.state;
    EXPECT_EQ(MenuPointerMoved(), c.moved) << c.state;
    // With the console closed the page has all of it.
    Frame().ConsoleOpen = 0;
    // The same input is polled again without another Hold(): what the console kept from the page
    // was not used up.
    RouteKey(Poll());
    EXPECT_TRUE(MenuInputDown(kKeyEsc) && MenuInputDown(kKeyMouse1) && MenuClicked()) << c.state;
    TearDown();
  }
  // The set holds the rows' `what` texts, so each row needs a text of its own. A row added to the
  // table fails here until a case reaches its state.
  EXPECT_EQ(rows_met.size(), OpenConsolePasses().size()) << "a row of the table no case reaches";
}

// A key pressed in the front-end menu has acted there: let go once a game
// runs (the Enter that joined), it reaches no game key; the console's keys
// still take it, and a key pressed in the game runs its bind as before.
TEST_F(KeyRouter, AKeyPressedInTheMenuIsNoGameKeyWhenLetGo) {
  Frame().InMenu = 1;
  FormKeyDown(kKeyEnter, false, false, false);
  FormKeyDown('F', false, false, false);
  FormKeyDown(kKeyEsc, false, false, false);
  FormKeyDown(kKeyConsole1, false, false, false);
  // The game begins while all four keys are still down.
  Frame().InMenu = 0;
  // Must not count as a new press, or the release of F below would run its bind.
  FormKeyDown('F', false, false, false);  // held on: a repeat
  FormKeyUp(kKeyEnter, false, false);
  FormKeyUp('F', false, false);
  FormKeyUp(kKeyEsc, false, false);
  EXPECT_TRUE(Binds().empty());
  EXPECT_EQ(Frame().ChatOpen, 0);
  EXPECT_EQ(Frame().GameMenuShown, 0) << "the menu's Esc does not open the in-game menu";
  // The console key is the exception: though pressed in the menu, its release still opens the
  // console.
  FormKeyUp(kKeyConsole1, false, false);
  EXPECT_EQ(Frame().ConsoleOpen, 1);
  // Shuts the console again, which would otherwise take the keys that follow.
  FormKeyUp(kKeyConsole1, false, false);
  // Pressed again in the game: its bind runs.
  FormKeyDown(kKeyEnter, false, false, false);
  // The earlier release ended what was remembered of the menu's Enter, so this press and release
  // count as the game's own.
  FormKeyUp(kKeyEnter, false, false);
  EXPECT_EQ(Binds(), std::vector<int>{kKeyEnter});
  // The window lost the keyboard while a key pressed in the menu was down:
  // its release never came, and the next press in the game is a game key.
  Frame().InMenu = 1;
  FormKeyDown('G', false, false, false);
  // Makes the router forget the keys held since the menu. Without it the next G would pass for a
  // repeat, as F did above, and its release would be ignored.
  HandleInputEvent(InputEvent{0, InputKind::Deactivate});
  Frame().InMenu = 0;
  FormKeyDown('G', false, false, false);
  FormKeyUp('G', false, false);
  // The Enter is still there from the check before, as the list is not cleared in between.
  EXPECT_EQ(Binds(), (std::vector<int>{kKeyEnter, 'G'}));
}

}  // namespace
