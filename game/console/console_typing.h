// Typing: the console's input line (editing, paging, paste, Tab completion,
// Ctrl+Enter as chat) and typing into the chat bar (game/frame/chat_bar.h).
// The line being typed, its cursor and the history position are the
// frame's ConsoleInput() link; the key-release part (Enter, Tab, Up, Down,
// the console toggle) is the frame's hot-key handler. A line typed at the
// console runs through ConsoleExecute, the road that lines arriving on
// standard input take too.
#pragma once
#include <cstdint>
#include <string>

#include "game/frame/chat_bar.h"

namespace vrl {

constexpr size_t kConsoleLineMax = 255;

// What the menus own of the main window's character and key handlers.
struct TypingHooks {
  // The menu's edit field and the direct-connect address box: a typed
  // character, and paste into the address box; each answers whether it
  // took the key.
  bool (*MenuEditKey)(int ch) = nullptr;
  bool (*AddressBoxKey)(int ch) = nullptr;
  bool (*AddressBoxPaste)(const std::string& text) = nullptr;
  // The clipboard's text; empty when none. Unset: the system clipboard.
  std::string (*ClipboardText)() = nullptr;
};
TypingHooks& Typing();

// Tmainform.FormKeyPress: one typed character (8 Backspace, 13 Enter).
void FormKeyPress(int ch);
// Tmainform.FormKeyDown: one key pressed (codes of game/platform/key_codes.h).
void FormKeyDown(int key, bool shift, bool ctrl, bool alt);
// Tab completion of the console line against the command words.
void CompleteCommand(const std::string& text);

// Toggles the chat bar (messagemode, messagemode2 with team set).
void ToggleChatBar(bool team);
// After ChatOpen was changed to new_state.
void CheckChatLine(uint8_t new_state);
// One typed character for the chat bar (nothing while it is closed).
void ChatLineKey(int ch);

// Points the frame's services at these handlers and the console drawing,
// and registers messagemode, messagemode2 and nextplayer when no handler
// has them yet.
void InstallConsoleTyping();
// Tests: the chat bar and hooks back to their start values.
void ResetConsoleTyping();

}  // namespace vrl
