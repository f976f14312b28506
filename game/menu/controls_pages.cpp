// The two controls pages: every action of a local player with the key that
// performs it. Activating a row waits for the next key or mouse button
// held; that input is taken from whatever else used it (action or console
// bind) and given to the row's action. An input without a key name (Esc
// among them) leaves the action without a key.
#include <iterator>
#include <string>

#include "common/key_codes.h"
#include "game/console/key_binds.h"
#include "game/frame/frame_state.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_pages.h"

namespace vrl {

namespace {

constexpr int kLabelX = 200, kKeyX = 400, kMarkX = 180, kControlRowTop = 60, kControlRowStep = 16;

struct ControlRow {
  const char* label;
  const char* action;  // player 1's action; player 2's carries the prefix "p2"
};

constexpr ControlRow kControlRows[] = {
    {"Jump", "moveup"},     {"Left", "moveleft"},         {"Right", "moveright"},       {"Crouch", "movedown"},
    {"Fire", "fire"},       {"Nextweapon", "nextweapon"}, {"Prevweapon", "prevweapon"}, {"Center", "center"},
    {"Lookup", "lookup"},   {"Lookdown", "lookdown"},     {"Gauntlet", "weapon0"},      {"Machine gun", "weapon1"},
    {"Shotgun", "weapon2"}, {"Grenade L.", "weapon3"},    {"Rocket L.", "weapon4"},     {"Shaft", "weapon5"},
    {"Railgun", "weapon6"}, {"Plasma gun", "weapon7"},    {"BFG", "weapon8"},           {"Scoreboard", "scoreboard"},
};

// Player 2 has no scoreboard key: its action rows end before that row.
int ActionRows(bool first) { return first ? static_cast<int>(std::size(kControlRows)) : 19; }
// The reset row follows the action rows; it is drawn one row lower.
int ResetRow(bool first) { return ActionRows(first); }
int ControlRowY(int row) { return kControlRowTop + kControlRowStep * row; }
int DrawnY(bool first, int row) { return row == ResetRow(first) ? ControlRowY(row + 1) : ControlRowY(row); }

int Slot(bool first, int row) {
  const std::string action = kControlRows[row].action;
  return FindAction(first ? action : "p2" + action);
}

void DrawControlRows(bool first) {
  const auto& keys = Keys();
  for (int row = 0; row < ActionRows(first); ++row) {
    MenuText(kControlRows[row].label, kLabelX, ControlRowY(row), kFont4);
    const int slot = Slot(first, row);
    if (slot >= 0) MenuText(KeyName(keys.ActionKeys[slot]), kKeyX, ControlRowY(row), kFont4);
  }
  MenuText("Reset to defaults", kLabelX, DrawnY(first, ResetRow(first)), kFont4);
}

void DrawHints(bool first) {
  const auto& m = Menu();
  const int item = m.MenuItem;
  if (m.MenuEditField != 0) {
    MenuText("=", kMarkX, ControlRowY(item), kFont4);
    MenuTextCentred("Waiting for new key... ESCAPE to clear", 450, kFont4);
    return;
  }
  MenuText("+", kMarkX, DrawnY(first, item), kFont4);
  if (first && item == 19) MenuTextCentred("For Multiplayer only", 430, kFont4);
  if (first && (item == 8 || item == 9)) MenuText("This bind is useless, if you use mouse look", 170, 430, kFont4);
  MenuTextCentred(item == ResetRow(first) ? "It will reset controls to default values" : "Press ENTER to change", 450,
                  kFont4);
}

void ActivateControlsRow(bool first) {
  auto& m = Menu();
  m.MenuInputDelay = 10;
  if (m.MenuItem == ResetRow(first)) {
    if (first) DefaultControlsP1();
    else DefaultControlsP2();
    MenuActionSound();
    return;
  }
  m.MenuEditField = 1;  // waiting for a key
}

// The first input held, in code order, becomes the row's key.
void TakeKey(bool first) {
  auto& m = Menu();
  for (int code = 0; code < kKeyCodeCount; ++code) {
    if (!MenuInputDown(static_cast<uint8_t>(code))) continue;
    m.MenuInputDelay = 10;
    m.MenuEditField = 0;
    const std::string& name = KeyName(code);
    const int key = name.empty() || name == "unbinded" ? 0 : code;
    if (key != 0) UnbindKey(key);
    const int slot = m.MenuItem < ActionRows(first) ? Slot(first, m.MenuItem) : -1;
    if (slot >= 0) Keys().ActionKeys[slot] = key;
    MenuActionSound();
    return;
  }
}

// The row under the pointer; true when it was activated.
bool PointerControlRows(bool first) {
  auto& m = Menu();
  const bool moved = MenuPointerMoved();
  const bool button = MenuInputDown(kKeyMouse1);
  const int reset = ResetRow(first);
  if (!(moved || button) || !PointerIn(kLabelX, kControlRowTop, 600, DrawnY(first, reset) + kControlRowStep))
    return false;
  // Bands of 16 pixels from y 64; on a shared edge the later row wins. The
  // band below the reset row's own band belongs to no row.
  const int offset = m.PointerY - (kControlRowTop + 4);
  if (offset < 0) return false;
  const int row = offset / kControlRowStep;
  if (row > reset) return false;
  m.MenuItem = static_cast<uint8_t>(row);
  if (m.MenuItem != m.MenuPrevItem) MenuMoveSound();
  m.MenuPrevItem = m.MenuItem;
  if (m.MenuInputDelay == 0 && button && m.MenuFadeState == 0) {
    ActivateControlsRow(first);
    return true;
  }
  // Holds the keys for this frame (a longer delay runs on).
  if (m.MenuInputDelay < 1) m.MenuInputDelay = 1;
  return false;
}

void ControlsPage(bool first) {
  auto& m = Menu();
  MenuText(first ? "PLAYER 1 CONTROLS:" : "PLAYER 2 CONTROLS:", 15, 15, kFont3);
  const bool on_back = DrawBackButton();
  DrawControlRows(first);
  if (m.MenuFadeState == 0) DrawHints(first);

  if (m.MenuEditField != 0) {
    if (m.MenuInputDelay == 0) TakeKey(first);
    return;
  }
  if (PointerControlRows(first)) return;
  if (m.MenuInputDelay != 0) return;
  const int rows = ResetRow(first) + 1;
  if (StepMenuRow(rows)) return;
  if (m.MenuFadeState != 0) return;
  if (MenuInputDown(kKeyEnter) && m.MenuItem < rows) {
    ActivateControlsRow(first);
    return;
  }
  if (MenuInputDown(kKeyEsc) || (MenuInputDown(kKeyMouse1) && on_back)) {
    GoToMenuPage(first ? kPagePlayer1 : kPagePlayer2);
    m.MenuItem = first ? 9 : 8;
  }
}

}  // namespace

void Controls1Page() { ControlsPage(true); }
void Controls2Page() { ControlsPage(false); }

}  // namespace vrl
