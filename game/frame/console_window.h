// The console window. Every line it shows (the start-up steps, every printed
// console line, player registrations) goes to standard output at once, one
// flushed line each, and into the window's memo, which the shutdown writes
// to LOG.txt. The memo keeps the newest kConsoleWindowMemoMax lines, so a
// server that runs for weeks does not grow without end; standard output
// still gets every line.
#pragma once
#include <cstddef>
#include <string>

namespace vrl {

constexpr size_t kConsoleWindowMemoMax = 20000;

// Adds one line to the console window: standard output and the memo.
// Control characters (a line break among them) are written as '?', so one
// call is one line and a name from the network cannot steer the terminal.
void ConsoleWindowAddLine(const std::string& line);

// The memo, oldest line first.
size_t ConsoleWindowLineCount();
const std::string& ConsoleWindowLineAt(size_t index);

// The shutdown's log step: while the console variable `log` is on, writes
// every memo line to LOG.txt in `dir` (the game directory when one is in
// use, else the base directory), readable by its owner only (it may hold
// what the remote console's password guards). A failure prints "cannot
// save log.txt.".
// Returns whether a log was written.
bool SaveConsoleLog(const std::string& dir);

// The last moment of a program that a signal ends at once (a crash, a
// stop it could not take up): PrepareLastMomentLog notes where LOG.txt
// goes (the folder as for SaveConsoleLog), and LastMomentLine writes `line`
// to standard output and, while `log` is on, the memo and that line to the
// log. LastMomentLine allocates nothing and uses only calls a signal
// handler may make.
void PrepareLastMomentLog(const std::string& dir);
void LastMomentLine(const char* line);

void ResetConsoleWindow();  // tests: an empty memo

}  // namespace vrl
