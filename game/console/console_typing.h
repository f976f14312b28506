// Typing: the console's input line (editing, paging, paste, Tab completion,
// Ctrl+Enter as chat) and typing into the chat bar (game/frame/chat_bar.h).
// The line being typed, its cursor and the history position are the
// console's own (console_state.h); the program shell's key router hands
// the keys to these routines. A line typed at the console runs through
// ConsoleExecute, the road that lines arriving on standard input take too.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "game/frame/chat_bar.h"

namespace vrl {

constexpr size_t kConsoleLineMax = 255;

// Tests: while set, paste takes this text in place of the system
// clipboard's.
std::optional<std::string>& TestClipboard();

// The console line's part of the window's key events; each does nothing
// while the console is closed, except Ctrl+Enter, which sends a line left
// there as chat. A key pressed (codes of common/key_codes.h):
// paging, the cursor keys, Delete, paste, Ctrl+Enter (true when it sent the
// line).
bool ConsoleLineKeyDown(int key, bool shift, bool ctrl);
// A typed character (8 Backspace, 13 Enter runs the line).
void ConsoleLineChar(int ch);
// A key released: Enter starts the history over, Tab completes the line,
// Up and Down walk the history.
void ConsoleLineKeyUp(int key);
// The console keys: the console opens (the chat line closes) or closes (its
// line is emptied); either way an in-game menu shown closes, and the keys
// are locked for 500 ms.
void ToggleConsole();
// The clipboard's text (the test clipboard's while one is set), and the
// keys that paste it: Shift+Insert and Ctrl+V.
std::string ClipboardText();
bool IsPasteKey(int key, bool shift, bool ctrl);
// Tab completion of the console line against the command words.
void CompleteCommand(const std::string& text);

// Toggles the chat bar (messagemode, messagemode2 with team set).
void ToggleChatBar(bool team);
// After ChatOpen was changed to new_state.
void CheckChatLine(uint8_t new_state);
// One typed character for the chat bar (nothing while it is closed).
void ChatLineKey(int ch);

// Registers messagemode, messagemode2 and nextplayer when no handler has
// them yet.
void RegisterTypingCommands();
// Tests: the chat bar and the test clipboard back to their start values.
void ResetConsoleTyping();

}  // namespace vrl
