/*
 * Edits the two text lines a player types into, the console line and the chat bar, and hands
 * finished ones to the line runner. Characters reach TypeIntoLine or ChatLineKey; cursor, scroll
 * and paste keys act on key down, while completion and history act on key up. The console line,
 * cursor, scroll and history position live in Console(), the open flags in Frame(). A change of
 * Frame().ChatOpen is followed by CheckChatLine, which may take it back and passes the result to
 * the player step.
 */
#include "game/console/console_typing.h"

#include <SDL.h>

#include <algorithm>

#include "common/game_math.h"
#include "common/key_codes.h"
#include "common/text_words.h"
#include "game/console/console_draw.h"
#include "game/console/console_exec.h"
#include "game/console/console_services.h"
#include "game/console/console_state.h"
#include "game/console/key_binds.h"
#include "game/frame/camera.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/world/objects/combat.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

std::string& Line() { return Console().ConsoleLine; }
int32_t& Cursor() { return Console().ConsoleCursor; }
bool ConsoleIsOpen() { return Frame().ConsoleOpen != 0; }

// The cursor kept inside 0..length of the line.
void ClampCursor() { Cursor() = std::clamp<int32_t>(Cursor(), 0, static_cast<int32_t>(Line().size())); }

// Inserts text at the cursor; the line is cut to its longest length and
// the cursor moves past the inserted text, at most to the end.
void InsertAtCursor(std::string_view text) {
  ClampCursor();
  std::string& line = Line();
  line.insert(static_cast<size_t>(Cursor()), text);
  if (line.size() > kConsoleLineMax) line.resize(kConsoleLineMax);
  Cursor() = std::min<int32_t>(Cursor() + static_cast<int32_t>(text.size()), static_cast<int32_t>(line.size()));
}

// Lines the console view may be scrolled back.
bool MayScrollBack() {
  // Signed 64-bit arithmetic lets a short history give a negative limit: 5 lines at ch_conheight
  // 240 give 5 + 1 - 16 = -10, so the view cannot scroll.
  return static_cast<int64_t>(Console().ConsoleScroll) <
         static_cast<int64_t>(ConsoleHistorySize()) + 1 - Vars().ch_conheight / 15;
}

void TypeIntoLine(int ch) {
  std::string& line = Line();
  // A line of just a backquote or caret is dropped before the new key counts, so it never heads a
  // command and Enter on it runs nothing.
  if (line == "`" || line == "^") {
    line.clear();
    Cursor() = 0;
  }
  if (ch >= 32 && ch <= 122) {
    const char c = static_cast<char>(ch);
    InsertAtCursor(std::string_view(&c, 1));
  } else if (ch == kKeyBackspace) {
    ClampCursor();
    if (!line.empty() && Cursor() > 0) {
      line.erase(static_cast<size_t>(Cursor() - 1), 1);
      --Cursor();
    }
  } else if (ch == kKeyEnter && !line.empty()) {
    Cursor() = 0;
    // The line may change while it runs (a bind or an alias typing), so it
    // runs from a copy.
    const std::string run = line;
    line.clear();
    ConsoleExecuteLine(run);
    Line().clear();
    Console().ConsoleScroll = 0;
  }
}

// The history entry at the history position becomes the line, with the
// cursor at its end.
void HistoryToLine() {
  const auto& hist = Console().CommandHistory;
  const int32_t idx = Console().CommandHistoryIndex;
  Line() = idx >= 0 && static_cast<size_t>(idx) < hist.size() ? hist[static_cast<size_t>(idx)] : std::string();
  Cursor() = static_cast<int32_t>(Line().size());
}

}  // namespace

std::optional<std::string>& TestClipboard() {
  static std::optional<std::string> text;
  return text;
}

std::string ClipboardText() {
  // A set test text wins even when it is empty; only an unset one lets SDL be asked.
  if (TestClipboard()) return *TestClipboard();
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return {};
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

bool IsPasteKey(int key, bool shift, bool ctrl) {
  return (shift && key == kKeyInsert) || (ctrl && key == LetterKey('V'));
}

void ConsoleLineChar(int ch) {
  if (ConsoleIsOpen()) TypeIntoLine(ch);
}

bool ConsoleLineKeyDown(int key, bool shift, bool ctrl) {
  auto& cs = Console();
  const bool paste = IsPasteKey(key, shift, ctrl);
  if (ConsoleIsOpen()) {
    ClampCursor();
    switch (key) {
      case kKeyPageUp:
        if (MayScrollBack()) ++cs.ConsoleScroll;
        break;
      case kKeyPageDown:
        if (cs.ConsoleScroll > 0) --cs.ConsoleScroll;
        break;
      case kKeyEnd:
        cs.ConsoleScroll = 0;
        Cursor() = static_cast<int32_t>(Line().size());
        break;
      case kKeyHome:
        Cursor() = 0;
        break;
      case kKeyLeft:
        if (Cursor() > 0) --Cursor();
        break;
      case kKeyRight:
        if (Cursor() < static_cast<int32_t>(Line().size())) ++Cursor();
        break;
      case kKeyDelete:
        if (Cursor() < static_cast<int32_t>(Line().size())) Line().erase(static_cast<size_t>(Cursor()), 1);
        break;
      default:
        break;
    }
    if (paste) {
      const std::string text = ClipboardText();
      if (!text.empty()) InsertAtCursor(text);
    }
  }
  // Ctrl+Enter sends the line as chat: hello runs as \hello, the form RunLine treats as chat, and
  // a line that already begins with a backslash is left as it is. True is returned only for a line
  // sent this way.
  if (ctrl && key == kKeyEnter && !Line().empty()) {
    std::string run = Line();
    if (run[0] != '\\') run.insert(run.begin(), '\\');
    ConsoleExecuteLine(run);
    Line().clear();
    cs.ConsoleScroll = 0;
    Cursor() = 0;
    return true;
  }
  return false;
}

void ConsoleLineKeyUp(int key) {
  if (!ConsoleIsOpen()) return;
  auto& cs = Console();
  // Back at position 0, the next Up brings entry 1, the newest line.
  if (key == kKeyEnter) cs.CommandHistoryIndex = 0;
  if (key == kKeyTab && !Line().empty()) {
    CompleteCommand(Line());
    Cursor() = static_cast<int32_t>(Line().size());
  }
  if (key == kKeyUp) {
    if (cs.CommandHistoryIndex < static_cast<int32_t>(cs.CommandHistory.size()) - 1) ++cs.CommandHistoryIndex;
    HistoryToLine();
  }
  if (key == kKeyDown) {
    if (cs.CommandHistoryIndex > 0) --cs.CommandHistoryIndex;
    HistoryToLine();
  }
}

void ToggleConsole() {
  auto& f = Frame();
  auto& cs = Console();
  if (f.GameMenuShown) {
    f.GameMenuShown = 0;
    // CheckChatLine refuses to open the chat bar until this time is reached: at FrameTime 10000
    // the lock runs to 10500.
    f.KeyLockUntil = f.FrameTime + 500;
  }
  if (f.ConsoleOpen) {
    cs.ConsoleLine.clear();
    f.ConsoleOpen = 0;
    cs.CommandHistoryIndex = 0;
  } else {
    f.ConsoleOpen = 1;
    cs.ConsoleCursor = 0;
    f.ChatOpen = 0;
    CheckChatLine(f.ChatOpen);
  }
}

void CompleteCommand(const std::string& raw) {
  if (Line().empty()) return;
  // raw may be the edit line itself, which is overwritten below, so the search uses its own
  // lower-case copy.
  const std::string text = LowerCase(raw);
  const auto& names = Console().CommandNames;
  const std::string* first = nullptr;
  size_t matches = 0, common = 0;
  for (const std::string& name : names) {
    if (name.size() < text.size() || name.compare(0, text.size(), text) != 0) continue;
    if (first == nullptr) {
      first = &name;
      common = name.size();
    } else {
      size_t k = 0;
      while (k < common && k < name.size() && name[k] == (*first)[k]) ++k;
      // The shared start can only shrink, and never below the typed text: for mess, the names
      // messagemode and messagemode2 leave 11 characters, so the line becomes messagemode.
      common = k;
    }
    ++matches;
  }
  if (matches == 0) return;
  if (matches == 1) {
    Line() = *first + " ";
  } else {
    ConsolePrint(" ");
    for (const std::string& name : names)
      if (name.size() >= text.size() && name.compare(0, text.size(), text) == 0) ConsolePrint("> " + name);
    Line() = first->substr(0, common);
  }
  if (Line().size() > kConsoleLineMax) Line().resize(kConsoleLineMax);
  ClampCursor();
}

void ToggleChatBar(bool team) {
  auto& f = Frame();
  f.ChatOpen = f.ChatOpen ? 0 : 1;
  if (f.ChatOpen) ChatBar().ChatTeam = team ? 1 : 0;
  CheckChatLine(f.ChatOpen);
}

// Callers set ChatOpen before the call, and new_state tells which way it went. Opening is undone
// during the key lock; a shown game menu or a playing demo shuts the bar in either case. Outside
// team games the team flag is dropped, so Enter sends plain chat.
void CheckChatLine(uint8_t new_state) {
  auto& f = Frame();
  auto& chat = ChatBar();
  if ((new_state && !TickReached(f.FrameTime, f.KeyLockUntil)) || f.GameMenuShown || Match().DemoPlaying) {
    f.ChatOpen = 0;
    chat.ChatText.clear();
  } else {
    if (!IsTeamGame()) chat.ChatTeam = 0;
    if (!new_state) chat.ChatText.clear();
  }
  // The player step reads its own copy of the flag.
  ControlFrame().ChatOpen = f.ChatOpen;
}

void ChatLineKey(int ch) {
  auto& f = Frame();
  auto& chat = ChatBar();
  if (!f.ChatOpen) return;
  if (ch >= 32 && ch <= 122) {
    const TPowerFont& font = Textures().Fonts[0];
    const char c = static_cast<char>(ch);
    const int w = font.TextWidth(chat.ChatText) + font.TextWidth(std::string_view(&c, 1));
    // On a surface 800 wide the text must stay under 580; a character that would break this is
    // dropped.
    if (w < f.PowerGraph.Width - 220) chat.ChatText.push_back(c);
    return;
  }
  // With nothing typed, Enter neither runs a line nor closes the bar.
  if (chat.ChatText.empty()) return;
  if (ch == kKeyBackspace) {
    chat.ChatText.pop_back();
  } else if (ch == kKeyEnter) {
    const std::string line = chat.ChatTeam ? "say_team " + chat.ChatText : "\\" + chat.ChatText;
    chat.ChatText.clear();
    ConsoleExecuteLineQuiet(line);
    // With Enter bound to messagemode, closing is left to that command, which flips ChatOpen; if
    // the bar were closed here first, the flip would open it again.
    if (LowerCase(Keys().KeyBinds[kKeyEnter]) != "messagemode") {
      f.ChatOpen = 0;
      CheckChatLine(0);
    }
  }
}

void RegisterTypingCommands() {
  // Each word is registered only while it has no handler, since registering again would replace
  // the one in place, and CommandListWords can run this repeatedly.
  if (FindConsoleCommand("nextplayer") == nullptr)
    RegisterConsoleCommand("nextplayer", [](const ConsoleLine&) { FollowNextPlayer(); });
  if (FindConsoleCommand("messagemode") == nullptr)
    RegisterConsoleCommand("messagemode", [](const ConsoleLine&) { ToggleChatBar(false); });
  if (FindConsoleCommand("messagemode2") == nullptr)
    RegisterConsoleCommand("messagemode2", [](const ConsoleLine&) { ToggleChatBar(true); });
}

void ResetConsoleTyping() {
  ChatBar() = ChatBarState{};
  TestClipboard().reset();
}

}  // namespace vrl
