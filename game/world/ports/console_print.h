// The console print service: one printed line reaches the on-screen message
// lines, the console history, the console window (standard output and the
// log) and the bot plug-in, all at once.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vrl {

constexpr int kMessageLineCount = 4;

struct MessageLine {
  std::string text;
  int32_t time = 0;  // frames left on screen; 0 = the slot is free
};

// The console history is bounded (a server prints forever): it keeps the
// newest kConsoleHistoryMax lines. Whoever looks for new output compares
// ConsoleLinesPrinted(), a running count that never falls back.
constexpr size_t kConsoleHistoryMax = 2048;

struct ConsolePrintState {
  MessageLine message_lines[kMessageLineCount];
  uint8_t quiet_output = 0;  // QuietOutput: while 1, ConsolePrint does nothing
  // In-game message box.
  uint8_t message_box_shown = 0;
  std::string message_box_title, message_box_line1, message_box_line2;
  int32_t input_guard_frames = 0;
};

ConsolePrintState& PrintState();

// Sets QuietOutput for its lifetime and puts back the value it found, also
// when the guarded call ends by an error.
class QuietOutputScope {
 public:
  QuietOutputScope() : was_(PrintState().quiet_output) { PrintState().quiet_output = 1; }
  ~QuietOutputScope() { PrintState().quiet_output = was_; }
  QuietOutputScope(const QuietOutputScope&) = delete;
  QuietOutputScope& operator=(const QuietOutputScope&) = delete;

 private:
  uint8_t was_;
};

// Prints one line (colour codes allowed) to the on-screen message lines, the
// bot plug-in (while BotDllActive, cut to 255 characters), the console window
// ("console: " + the text without colour codes) and the console history,
// everywhere with the remote console password masked (MaskSecrets).
// Empty text or QuietOutput: nothing anywhere.
void ConsolePrint(std::string_view text);

// Console history, newest first: index 0 is the last printed line.
size_t ConsoleHistorySize();
const std::string& ConsoleHistoryLine(size_t index_from_newest);
uint64_t ConsoleLinesPrinted();
void ClearConsoleHistory();  // the "clear" command

// The per-frame step of the message lines, run by the frame loop where it
// draws them. For line 3 down to 0, a line whose time is above 0 is drawn
// (through `draw`, when its time is above 1) and its time counts down by
// one; a line whose time has just reached 0 while the line below it still
// runs takes that line's text and time, and the line below gets the time 1
// (it disappears next frame). A line thus shows for its time less one frame.
using MessageLineDraw = void (*)(int slot, const std::string& text, void* context);
void MessageLinesTick(MessageLineDraw draw = nullptr, void* context = nullptr);
void ClearMessageLineTimes();  // map change and disconnect

// A line for the console window only (standard output and the log), as the
// player registration line that does not pass through ConsolePrint.
void ConsoleWindowLine(const std::string& line);

// Raises the in-game message box (texts cut to 255 characters); the menu
// shows it over its page and closes it.
void ShowMessageBox(std::string_view title, std::string_view line1, std::string_view line2);
// The error sound (12), unpositioned.
void PlayErrorSound();

// Colour codes: "^" and one character. StripColorCodes drops every code:
// a caret starts a code unless it is the last character of the text (a
// final caret is kept); a caret that follows a caret is kept and the code
// still waits for its character ("^^1x" gives "^x").
std::string StripColorCodes(std::string_view text);

// The remote console password hidden from a text that is shown, logged or
// handed on: every character after the word rconpassword (any case,
// standing as a word anywhere in the text, so also after leading blanks or
// inside a bind or alias; a blank or tab after it) up to the end, and every
// occurrence of the current password (in any letter case), become '*'.
// The text keeps its length.
std::string MaskSecrets(std::string_view text);
// The same in place; allocates nothing, so a signal handler may use it.
void MaskSecretsInPlace(char* text, size_t size);

void ResetConsolePrint();  // tests: a known, empty state

}  // namespace vrl
