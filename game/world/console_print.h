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

// Prints one line (colour codes allowed). Empty text or QuietOutput: nothing.
void ConsolePrint(std::string_view text);

// Console history, newest first: index 0 is the last printed line.
size_t ConsoleHistorySize();
const std::string& ConsoleHistoryLine(size_t index_from_newest);
uint64_t ConsoleLinesPrinted();
void ClearConsoleHistory();  // the "clear" command

// The per-frame step of the message lines (run by the frame loop): every
// time counts down; a slot that reaches 0 while the next still runs takes
// the next slot's text and time, and the emptied slot gets the time 1.
void MessageLinesTick();
void ClearMessageLineTimes();  // map change and disconnect

// A line for the console window only (standard output and the log), as the
// player registration line that does not pass through ConsolePrint.
void ConsoleWindowLine(const std::string& line);

void ShowMessageBox(std::string_view title, std::string_view line1, std::string_view line2);
void PlayErrorSound();

// Colour codes: "^" and one character. StripColorCodes drops every pair.
std::string StripColorCodes(std::string_view text);

void ResetConsolePrint();  // tests: a known, empty state

}  // namespace vrl
