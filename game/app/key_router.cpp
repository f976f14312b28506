#include "game/app/key_router.h"

#include <array>
#include <iterator>
#include <string>

#include "common/key_codes.h"
#include "game/app/console_passes.h"
#include "game/app/hot_keys.h"
#include "game/console/console_typing.h"
#include "game/console/key_binds.h"
#include "game/frame/frame_state.h"
#include "game/menu/address_box.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_edit.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_pages.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

bool IsUp(const KeyEvent& k) { return k.stage == KeyStage::kUp; }

// A menu frame's held input on its walk through the list: taken from the
// frame's poll when the walk starts, narrowed by the handlers it meets.
MenuFrameInput& FrameInput() {
  static MenuFrameInput input;
  return input;
}

// The window's own keys, released: Ctrl+Delete deletes the demo selected in
// the demo browser, Alt+Enter switches between full screen and a window,
// Pause stops and starts a local game's frames, the keypad's plus and minus
// change the demo playback speed. A failed switch to full screen ends the
// program, and the key goes no further.
KeyVerdict WindowKeys(const KeyEvent& k) {
  if (!IsUp(k)) return KeyVerdict::kPass;
  auto& f = Frame();
  KeyVerdict verdict = KeyVerdict::kPass;
  if (k.ctrl && k.code == kKeyDelete) {
    DeleteSelectedDemo();
    verdict = KeyVerdict::kUsed;
  }
  if (k.alt && k.code == kKeyEnter) {
    if (!ToggleFullScreen()) return KeyVerdict::kTake;
    verdict = KeyVerdict::kUsed;
  }
  if (k.code == kKeyPause && NetworkRole() == NetRole::kLocal) {
    f.DXTimer.MayProcess = !f.DXTimer.MayProcess;
    verdict = KeyVerdict::kUsed;
  }
  if ((k.code == kKeyNumPlus || k.code == kKeyNumMinus) && Match().DemoPlaying) {
    DemoSpeedKeys(k.code);
    verdict = KeyVerdict::kUsed;
  }
  return verdict;
}

// The console keys open and close the console, unless a menu edit field
// has the keyboard. The open console takes every key: pressed, the editing
// keys and paste; released, Enter, Tab and the history keys. Esc alone goes
// on (to the chat line or the in-game menu), and the characters go on to an
// open chat line too. Ctrl+Enter sends the console's line as chat even with
// the console closed. The open console takes a menu frame's held input too,
// all but what its table lets through to the menu's state now
// (console_passes.h): the menu's pages see nothing else of what is typed
// into it.
KeyVerdict ConsoleKeys(const KeyEvent& k) {
  const auto& f = Frame();
  switch (k.stage) {
    case KeyStage::kDown: {
      const bool open = f.ConsoleOpen;
      const bool sent = ConsoleLineKeyDown(k.code, k.shift, k.ctrl);
      if (open) return KeyVerdict::kTake;
      return sent ? KeyVerdict::kUsed : KeyVerdict::kPass;
    }
    case KeyStage::kChar:
      if (!f.ConsoleOpen) return KeyVerdict::kPass;
      ConsoleLineChar(k.code);
      return KeyVerdict::kUsed;
    case KeyStage::kUp:
      if ((k.code == kKeyConsole1 || k.code == kKeyConsole2) && !f.MenuEditActive) {
        ToggleConsole();
        return KeyVerdict::kTake;
      }
      if (!f.ConsoleOpen || k.code == kKeyEsc) return KeyVerdict::kPass;
      ConsoleLineKeyUp(k.code);
      return KeyVerdict::kTake;
    case KeyStage::kFrame:
      if (!f.ConsoleOpen) return KeyVerdict::kPass;
      return f.InMenu && LetThroughOpenConsole(FrameInput()) ? KeyVerdict::kUsed : KeyVerdict::kTake;
  }
  return KeyVerdict::kPass;
}

// The open chat line: typed characters go into it, and Esc in a game closes
// it (the in-game menu opens at the next Esc only).
KeyVerdict ChatLineKeys(const KeyEvent& k) {
  auto& f = Frame();
  if (!f.ChatOpen) return KeyVerdict::kPass;
  if (k.stage == KeyStage::kChar) {
    ChatLineKey(k.code);
    return KeyVerdict::kUsed;
  }
  if (IsUp(k) && k.code == kKeyEsc && !f.InMenu) {
    f.ChatOpen = 0;
    CheckChatLine(f.ChatOpen);
    return KeyVerdict::kTake;
  }
  return KeyVerdict::kPass;
}

// The menu's active edit field: typed characters.
KeyVerdict MenuEditFieldKeys(const KeyEvent& k) {
  const auto& f = Frame();
  if (k.stage != KeyStage::kChar || !f.InMenu || !f.MenuEditActive) return KeyVerdict::kPass;
  return MenuEditKey(k.code) ? KeyVerdict::kUsed : KeyVerdict::kPass;
}

// The direct-connect address box: typed characters and paste, in the menu
// with the console closed.
KeyVerdict AddressBoxKeys(const KeyEvent& k) {
  const auto& f = Frame();
  if (!f.InMenu || f.ConsoleOpen) return KeyVerdict::kPass;
  if (k.stage == KeyStage::kChar) return AddressBoxKey(k.code) ? KeyVerdict::kUsed : KeyVerdict::kPass;
  if (k.stage == KeyStage::kDown && IsPasteKey(k.code, k.shift, k.ctrl)) {
    const std::string text = ClipboardText();
    if (!text.empty() && AddressBoxPaste(text)) return KeyVerdict::kUsed;
  }
  return KeyVerdict::kPass;
}

// Where each key went down, as far as the router saw it: 0 not down, 1 in
// a game, 2 in the front-end menu. A key held on (its repeats) keeps the
// place of its first press.
enum : uint8_t { kNotDown = 0, kDownInGame = 1, kDownInMenu = 2 };
std::array<uint8_t, kKeyCodeCount>& DownWhere() {
  static std::array<uint8_t, kKeyCodeCount> where{};
  return where;
}

// A key pressed in the front-end menu acted there: let go in a game (the
// press that joined or started it), it is no game key. Its release goes no
// further than the console's keys: no team choice, in-game menu or bind
// (the Enter that joined does not open the chat line).
KeyVerdict MenuPressKeys(const KeyEvent& k) {
  if (!IsUp(k) || Frame().InMenu || k.code < 0 || k.code >= kKeyCodeCount) return KeyVerdict::kPass;
  return DownWhere()[static_cast<size_t>(k.code)] == kDownInMenu ? KeyVerdict::kTake : KeyVerdict::kPass;
}

// The team choice overlay over a game, released keys: Up, Down and Enter.
// The key goes on to its bind.
KeyVerdict TeamChoiceKeys(const KeyEvent& k) {
  const auto& f = Frame();
  if (!IsUp(k) || ControlFrame().TeamMenuShown != 1 || f.ConsoleOpen || f.GameMenuShown) return KeyVerdict::kPass;
  if (k.code != kKeyUp && k.code != kKeyDown && k.code != kKeyEnter) return KeyVerdict::kPass;
  JoinChoiceKeys(k.code);
  return KeyVerdict::kUsed;
}

// The in-game menu, released keys: Esc in a game shows or hides it (with
// the console open too); while it is shown and the console closed, Up,
// Down and Enter choose its rows. The key goes on to its bind.
KeyVerdict InGameMenuKeys(const KeyEvent& k) {
  auto& f = Frame();
  if (!IsUp(k)) return KeyVerdict::kPass;
  KeyVerdict verdict = KeyVerdict::kPass;
  if (k.code == kKeyEsc && !f.InMenu) {
    ToggleGameMenu();
    verdict = KeyVerdict::kUsed;
  }
  if (f.GameMenuShown && !f.ConsoleOpen && (k.code == kKeyUp || k.code == kKeyDown || k.code == kKeyEnter)) {
    GameMenuKeys(k.code);
    verdict = KeyVerdict::kUsed;
  }
  return verdict;
}

// The front-end menu: a menu frame's held input (keys, buttons, the wheel,
// the pointer's motion and the click), as the handlers before it left it,
// recorded for the pages.
KeyVerdict FrontEndMenuKeys(const KeyEvent& k) {
  const auto& f = Frame();
  if (k.stage != KeyStage::kFrame || !f.InMenu) return KeyVerdict::kPass;
  RecordMenuInput(FrameInput());
  return KeyVerdict::kUsed;
}

// The command bound to a released key, in a game with the console closed;
// while the chat line is open only Enter's (the key that sends the line).
KeyVerdict BindKeys(const KeyEvent& k) {
  const auto& f = Frame();
  if (!IsUp(k) || f.InMenu || f.ConsoleOpen || (f.ChatOpen && k.code != kKeyEnter)) return KeyVerdict::kPass;
  RunKeyBind(k.code);
  return KeyVerdict::kUsed;
}

// The order, and the only statement of who comes first. A key pressed in
// the menu and let go in a game stops before the game's keys. The team
// choice comes before the in-game menu, whose "Change Team" row opens it:
// the Enter that chose the row must not choose a team as well. The front-end
// menu comes after the console, so a menu frame's input the open console
// took never reaches a page.
constexpr KeyHandler kHandlers[] = {
    {"window", WindowKeys},
    {"console", ConsoleKeys},
    {"chat line", ChatLineKeys},
    {"menu edit field", MenuEditFieldKeys},
    {"address box", AddressBoxKeys},
    {"pressed in the menu", MenuPressKeys},
    {"team choice", TeamChoiceKeys},
    {"in-game menu", InGameMenuKeys},
    {"front-end menu", FrontEndMenuKeys},
    {"binds", BindKeys},
};
static_assert(std::size(kHandlers) <= 32, "KeyRoute keeps a bit per handler");

}  // namespace

std::span<const KeyHandler> KeyHandlers() { return kHandlers; }

KeyRoute RouteKey(const KeyEvent& key) {
  if (key.stage == KeyStage::kFrame) {
    const auto& f = Frame();
    FrameInput() = PolledMenuInput(f.DXInput, f.MouseClicked != 0);
    // Where the frame finds the pointer: the open console's table lets a
    // button through by it.
    if (f.InMenu) TakeMenuPointer();
  }
  KeyRoute route;
  for (size_t i = 0; i < std::size(kHandlers); ++i) {
    const uint32_t bit = uint32_t{1} << i;
    route.seen |= bit;
    const KeyVerdict verdict = kHandlers[i].handle(key);
    if (verdict != KeyVerdict::kPass) route.used |= bit;
    if (verdict == KeyVerdict::kTake) {
      route.taken_by = static_cast<int>(i);
      break;
    }
  }
  return route;
}

void FormKeyDown(int key, bool shift, bool ctrl, bool alt) {
  if (key >= 0 && key < kKeyCodeCount) {
    uint8_t& where = DownWhere()[static_cast<size_t>(key)];
    if (where == kNotDown) where = Frame().InMenu ? kDownInMenu : kDownInGame;
  }
  RouteKey({KeyStage::kDown, key, shift, ctrl, alt});
}

void FormKeyPress(int ch) { RouteKey({KeyStage::kChar, ch, false, false, false}); }

void FormKeyUp(int key, bool ctrl, bool alt) {
  RouteKey({KeyStage::kUp, key, false, ctrl, alt});
  if (key >= 0 && key < kKeyCodeCount) DownWhere()[static_cast<size_t>(key)] = kNotDown;
}

void ForgetKeysDown() { DownWhere().fill(kNotDown); }

void RouteMenuFrameInput() {
  // Nothing held unless the front-end menu is reached.
  ClearMenuInput();
  RouteKey({KeyStage::kFrame, 0, false, false, false});
}

}  // namespace vrl
