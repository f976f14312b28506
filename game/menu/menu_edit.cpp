/*
 * Runs the single text field that a page can have open. BeginMenuEdit opens it, MenuEditKey feeds
 * it, and commit and cancel both end in CloseField. A MenuEditField other than 0 marks it open,
 * and neither typed characters nor Enter count until MenuInputDelay has run down.
 */
#include "game/menu/menu_edit.h"

#include "game/console/console_exec.h"
#include "game/frame/frame_state.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_state.h"

namespace vrl {

namespace {

constexpr int kBackspace = 8;
constexpr int kFirstTyped = 32, kLastTyped = 122;

void CloseField() {
  auto& m = Menu();
  m.MenuEditText.clear();
  m.MenuEditField = 0;
  m.MenuInputDelay = 10;
}

}  // namespace

void BeginMenuEdit(uint8_t field, uint8_t max_len, const std::string& text) {
  auto& m = Menu();
  m.MenuEditField = field;
  m.MenuEditMaxLen = max_len;
  m.MenuEditText = text.substr(0, max_len);
  m.MenuInputDelay = 10;
  MenuActionSound();
}

bool MenuEditKey(int ch) {
  auto& m = Menu();
  if (!Frame().InMenu || m.MenuEditField == 0 || m.MenuInputDelay != 0) return false;
  // Backspace counts as taken even when the text is already empty.
  if (ch == kBackspace) {
    if (!m.MenuEditText.empty()) m.MenuEditText.pop_back();
    return true;
  }
  if (ch < kFirstTyped || ch > kLastTyped || m.MenuEditText.size() >= m.MenuEditMaxLen) return false;
  m.MenuEditText.push_back(static_cast<char>(ch));
  return true;
}

bool MenuEditCommitDue() {
  const auto& m = Menu();
  return m.MenuEditField != 0 && m.MenuInputDelay == 0 && MenuInputDown(kKeyEnter);
}

void CommitMenuEditQuiet(const std::string& line) {
  MenuActionSound();
  // The line runs before CloseField, so the closed field and the delay of 10 stand whatever the
  // command did to the menu values.
  ConsoleExecuteLineQuiet(line);
  CloseField();
}

void CancelMenuEdit() {
  MenuActionSound();
  CloseField();
}

std::string MenuEditRowText(const std::string& label, const std::string& value, uint8_t field) {
  const auto& m = Menu();
  if (m.MenuEditField != 0 && m.MenuEditField == field) return label + "=" + m.MenuEditText + "_";
  return label + ":" + value;
}

}  // namespace vrl
