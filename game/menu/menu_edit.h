// The edit fields of the menu pages: one field at a time takes typed
// characters (codes 32..122, up to its maximum length; Backspace removes the
// last one), shows its text with "=" and a "_" cursor on its row, and is
// committed by Enter (the page runs the field's console line) or cancelled.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

// Starts editing field `field` (page-specific number, not 0) with the
// current value as text: input delay 10 and the action sound.
void BeginMenuEdit(uint8_t field, uint8_t max_len, const std::string& text);
// The main window's typed character while a field is active; true when the
// field took it.
bool MenuEditKey(int ch);
// Enter is down for the active field (in the frame's recorded input, which
// the open console takes) and no input delay: the page should commit now.
bool MenuEditCommitDue();
// The commit: the action sound, the console line run quietly, then the
// field closes with input delay 10.
void CommitMenuEditQuiet(const std::string& line);
// Closes the field without running anything (action sound, delay 10).
void CancelMenuEdit();
// A row's text: "Label:" + value, or "Label=" + typed text + "_" while the
// row's field is the one being edited.
std::string MenuEditRowText(const std::string& label, const std::string& value, uint8_t field);

}  // namespace vrl
