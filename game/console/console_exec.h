// Running console lines: ConsoleExecute takes one line (chat, command or
// variable), keeps its raw copy and a working copy (double quotes removed,
// lower case), records it in the typed-line history, echoes it, hands it
// to the bot plug-in and runs the one handler its first word names.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/ports/world_services.h"

namespace vrl {

// One line as handlers see it.
struct ConsoleLine {
  const std::string& raw;         // as the caller passed it: case and quotes kept
  const std::string& work;        // quotes removed, lower case
  std::string word0;              // command word
  std::string word1;              // first argument (empty when none)
  std::string Word(int n) const;  // word n of the working copy
};

using ConsoleHandler = void (*)(const ConsoleLine& line);

// Handler flags.
constexpr unsigned kLocalGameOnly = 1;  // taken only in a local game

// The handler table: one handler per word. Subsystems above the console
// register their commands at start-up; registering a word again replaces
// its handler. Returns false when the table is full or the word is empty.
bool RegisterConsoleCommand(std::string_view word, ConsoleHandler handler, unsigned flags = 0);
// The handler registered for a word, or null.
ConsoleHandler FindConsoleCommand(std::string_view word);
// Tests: an empty handler table (RegisterConsoleCommands fills it again).
void ClearConsoleCommands();

// Runs one console line: echo, history, the handler of its first word or
// the variable it names. The layers below reach it through ConsoleExecute
// (game/world/ports/world_services.h).
void ConsoleExecuteLine(const std::string& line);
// Runs a line with QuietOutput and NoHistory set, then clears both.
void ConsoleExecuteLineQuiet(const std::string& line);
void AddHistory(const std::string& line);

// Sets QuietOutput and NoHistory for its lifetime and clears both when it
// ends, also when the line it guards ends by an error.
class QuietLineScope {
 public:
  QuietLineScope();
  ~QuietLineScope();
  QuietLineScope(const QuietLineScope&) = delete;
  QuietLineScope& operator=(const QuietLineScope&) = delete;
};

// Prints a line even while QuietOutput is set (QuietOutput is cleared for
// the print and set again afterwards if it was set).
void ConsolePrintForced(std::string_view text);

// Registers the console's own commands and variables in the handler table.
void RegisterConsoleCommands();

// Every word the console layer registers: its own commands and variables,
// and the words whose routines live below it (typing, object dumps, the
// frame, the sound folder). The program's wiring runs it first.
void RegisterAllConsoleWords();

// The words of the handler table, in the order they were registered.
std::vector<std::string> RegisteredConsoleWords();

// The words whose handlers the layers above the console register.
std::span<const char* const> WordsRegisteredAbove();

// The command list for system/contab.dat, one word a line (CR LF), sorted:
// every word of RegisterAllConsoleWords, of WordsRegisteredAbove and of
// the variables, never an authorization word (cl_botauthword,
// cl_botdllword).
std::string BuildCommandList();
// The same words, one an entry.
std::vector<std::string> CommandListWords();

}  // namespace vrl
