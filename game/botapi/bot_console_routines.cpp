// The plug-in's console routines: print, add a command word, run lines,
// and the authorization word.
#include <algorithm>

#include "common/text_words.h"
#include "game/botapi/bot_routines.h"
#include "game/console/console_exec.h"
#include "game/console/console_state.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// The command list stays a list a player can read through.
constexpr size_t kMaxCommandNames = 4096;

bool Text(const char* routine, PluginBytes in, std::string& out) {
  if (ReadPluginText(in, out)) return true;
  BotFault(routine, "a text shorter than its length byte");
  return false;
}

}  // namespace

void BD_ConsolePrint(PluginBytes text) {
  std::string line;
  if (Text("BD_ConsolePrint", text, line)) ConsolePrint(line);
}

void BD_RegisterCommand(PluginBytes text) {
  std::string line;
  if (!Text("BD_RegisterCommand", text, line)) return;
  const std::string word = LowerCase(GetNthWord(line, 0));
  if (word.empty()) {
    BotFault("BD_RegisterCommand", "no command word");
    return;
  }
  auto& names = Console().CommandNames;
  if (std::find(names.begin(), names.end(), word) != names.end()) return;
  if (names.size() >= kMaxCommandNames) {
    BotFault("BD_RegisterCommand", "the command list is full");
    return;
  }
  names.push_back(line);
  std::sort(names.begin(), names.end());
}

void BD_Execute(PluginBytes text) {
  std::string line;
  if (!Text("BD_Execute", text, line)) return;
  // Echoed like a typed line, but kept out of the typed-line history; the
  // flag is restored also when the line ends by an error.
  struct NoHistoryScope {
    uint8_t was = Console().NoHistory;
    NoHistoryScope() { Console().NoHistory = 1; }
    ~NoHistoryScope() { Console().NoHistory = was; }
  } scope;
  ConsoleExecuteLine(line);
}

void BD_ExecuteQuiet(PluginBytes text) {
  std::string line;
  if (Text("BD_ExecuteQuiet", text, line)) ConsoleExecuteLineQuiet(line);
}

void BD_Authorize(PluginBytes text) {
  std::string word;
  if (!Text("BD_Authorize", text, word)) return;
  const std::string_view expected = Vars().cl_botdllword.View();
  // Compared whole and case-sensitive; an empty word authorizes nothing.
  if (!expected.empty() && word == expected) BotHost().BotDllAuthorized = 1;
}

}  // namespace vrl
