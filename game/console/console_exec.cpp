#include "game/console/console_exec.h"

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "common/text_words.h"
#include "game/console/config_files.h"
#include "game/console/console_commands.h"
#include "game/console/console_state.h"
#include "game/console/console_typing.h"
#include "game/console/console_vars.h"
#include "game/console/debug_commands.h"
#include "game/console/game_commands.h"
#include "game/console/key_binds.h"
#include "game/console/lower_layer_words.h"
#include "game/console/match_info_commands.h"
#include "game/console/object_dump.h"
#include "game/protocol/sounds.h"
#include "game/world/match/match_start.h"
#include "game/world/players/players.h"
#include "game/world/players/team_send.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

// Lines run lines (binds, config files, handlers); a chain that never ends
// is stopped here instead of exhausting the stack.
constexpr int kMaxLineDepth = 64;
constexpr size_t kMaxHandlers = 512;
// A chat text longer than this cannot be described by the length byte of
// the demo record; it is cut. (A message holds less: see RunChat.)
constexpr size_t kMaxChatText = SayRecord::kMaxText;

struct HandlerEntry {
  std::string word;
  ConsoleHandler handler = nullptr;
  unsigned flags = 0;
};

// Looks a std::string key up by a string_view without making a string.
struct WordHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct HandlerTable {
  std::array<HandlerEntry, kMaxHandlers> entries;
  size_t count = 0;
  // Word -> its entry: every console line looks its first word up here,
  // so a line costs the same however many words are registered.
  std::unordered_map<std::string, size_t, WordHash, std::equal_to<>> index;
};

HandlerTable& Handlers() {
  static HandlerTable table;
  return table;
}

const HandlerEntry* FindEntry(std::string_view word) {
  auto& t = Handlers();
  const auto it = t.index.find(word);
  return it == t.index.end() ? nullptr : &t.entries[it->second];
}

// The words whose handlers the layers above the console register when the
// program is put together (network, demos, plug-in host, menus): the
// console cannot reach them, yet the command list names them.
constexpr const char* kLaterWords[] = {
    // network play
    "connect",
    "reconnect",
    "svinfo",
    "sv?",
    "kickplayer",
    "banplayer",
    "ipaddress",
    "pr",
    "ps",
    "traffic",
    "sv_port",
    "rcon",
    "callvote",
    "vote",
    "ipinvite",
    "scan",
    "qver",
    "qnum",
    "proxy",
    // demos
    "record",
    "autorecord",
    "stoprecord",
    "demo",
    // plug-in host
    "d_add",
    "bot25mode",
    // menus
    "mo",
    "brim",
};

std::string RemoveQuotes(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '"') out.push_back(c);
  return out;
}

// The chat branch of a line: plain chat ("say ", "\") or team chat.
void RunChat(const std::string& raw, size_t text_start, bool team) {
  const NetRole role = NetworkRole();
  if (role == NetRole::kLocal) return;
  if (role == NetRole::kClient && Vars().spectator) {
    ConsolePrint("Spectators can't chat.");
    return;
  }
  std::string text = raw.size() > text_start ? raw.substr(text_start) : std::string();
  if (text.size() > kMaxChatText) text.resize(kMaxChatText);

  Tplayer* sender = nullptr;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (p && p->remote == 0) {
      sender = p;
      break;
    }
  }
  const uint16_t id = sender ? sender->dxid : 0;
  const bool team_game = IsTeamGameType(Vars().gametype);
  const bool team_kind = team && team_game && sender && sender->team < 2;

  auto& print = PrintState();
  if (sender) {
    std::string line = sender->name.Str();
    if (team && !sender->location.Empty()) line += "^7^n (" + sender->location.Str() + "^7^n): ^5" + text;
    else line += "^7^n: ^5" + text;
    const uint8_t was_quiet = print.quiet_output;
    print.quiet_output = 0;
    ConsolePrint(line);
    print.quiet_output = was_quiet;
  } else {
    ConsolePrint("^%Dedicated^7: ^5" + text);
  }

  if (BotDllActive() && (team || !Vars().sv_dedicated)) BotPort().ChatReceived(id, text);

  if (!team || sender) {
    SayRecord rec;
    rec.player = id;
    rec.text.Assign(text);
    WriteDemoRecord(rec);
  }
  // A text longer than a message holds would make a message that the send
  // queue refuses: such a line is shown and recorded, but not sent.
  if (text.size() <= SayMsg::kMaxText) {
    SayMsg msg;
    msg.player = id;
    msg.text.Assign(text);
    // A server's team chat goes to the team mates only; a client's to its
    // server, which passes it on to them.
    if (team_kind && role == NetRole::kServer) SendToTeam(sender->team, SayTeamMsg{msg});
    else if (team_kind) SendFromThisMachine(SayTeamMsg{msg});
    else SendFromThisMachine(msg);
  }
  PlaySoundAt(SND_TALK, 0, 0);
}

bool StartsWith(const std::string& s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

void RunLine(const std::string& raw) {
  std::string work = RemoveQuotes(raw);
  AddHistory(MaskSecrets(work));
  work = LowerCase(work);
  if (work.empty() || StartsWith(work, "//")) return;

  ConsoleLine line{raw, work, GetNthWord(work, 0), GetNthWord(work, 1)};
  if (line.word1.size() > 255) line.word1.resize(255);

  if (StartsWith(work, "\\")) {
    RunChat(raw, 1, false);
    return;
  }
  if (StartsWith(work, "say ")) {
    RunChat(raw, 4, false);
    return;
  }
  if (StartsWith(work, "say_team ")) {
    if (work.size() > 9) RunChat(raw, 9, true);
    return;
  }

  if (!Console().NoEcho) ConsolePrint(MaskSecrets(work));

  // The plug-in sees every non-chat line; the remote console password is
  // masked here as everywhere else.
  if (BotDllActive()) BotPort().Command(MaskSecrets(raw));

  if (const HandlerEntry* e = FindEntry(line.word0)) {
    if ((e->flags & kLocalGameOnly) && NetworkRole() != NetRole::kLocal) return;
    e->handler(line);
    return;
  }
  if (const VarRow* row = FindVar(line.word0)) {
    RunVariable(*row, line);
    return;
  }
  // The word that lets the bot plug-in run on a network client; it is looked
  // at last, so that it can never hide a command or a variable.
  const std::string auth = LowerCase(Vars().cl_botauthword.View());
  if (!auth.empty() && line.word0 == auth) BotHost().BotDllAuthorized = 1;
}

}  // namespace

std::string ConsoleLine::Word(int n) const { return GetNthWord(work, n); }

bool RegisterConsoleCommand(std::string_view word, ConsoleHandler handler, unsigned flags) {
  if (word.empty() || !handler) return false;
  auto& t = Handlers();
  if (const auto it = t.index.find(word); it != t.index.end()) {
    t.entries[it->second].handler = handler;
    t.entries[it->second].flags = flags;
    return true;
  }
  if (t.count >= kMaxHandlers) return false;
  t.index.emplace(std::string(word), t.count);
  t.entries[t.count++] = HandlerEntry{std::string(word), handler, flags};
  return true;
}

ConsoleHandler FindConsoleCommand(std::string_view word) {
  const HandlerEntry* e = FindEntry(word);
  return e ? e->handler : nullptr;
}

void ClearConsoleCommands() {
  auto& t = Handlers();
  for (size_t i = 0; i < t.count; ++i) t.entries[i] = HandlerEntry{};
  t.count = 0;
  t.index.clear();
}

void AddHistory(const std::string& line) {
  auto& con = Console();
  if (con.NoHistory) return;
  auto& h = con.CommandHistory;
  if (h.empty()) h.emplace_back();
  if (h.size() > 1 && h[1] == line) return;
  if (h.size() >= kCommandHistoryMax) h.pop_back();
  h.insert(h.begin() + 1, line);
}

void ConsolePrintForced(std::string_view text) {
  auto& print = PrintState();
  const uint8_t was_quiet = print.quiet_output;
  print.quiet_output = 0;
  ConsolePrint(text);
  if (was_quiet) print.quiet_output = 1;
}

void ConsoleExecuteLine(const std::string& line) {
  auto& con = Console();
  if (con.LineDepth >= kMaxLineDepth) {
    ConsolePrint("^1console lines nested too deep, line skipped.");
    return;
  }
  ++con.LineDepth;
  struct Leave {
    ~Leave() { --Console().LineDepth; }
  } leave;
  // One cap for every line, whichever road it came by.
  if (line.size() > kMaxConsoleLine) {
    RunLine(line.substr(0, kMaxConsoleLine));
    return;
  }
  RunLine(line);
}

QuietLineScope::QuietLineScope() {
  PrintState().quiet_output = 1;
  Console().NoHistory = 1;
}

QuietLineScope::~QuietLineScope() {
  PrintState().quiet_output = 0;
  Console().NoHistory = 0;
}

void ConsoleExecuteLineQuiet(const std::string& line) {
  QuietLineScope quiet;
  ConsoleExecuteLine(line);
}

void RegisterConsoleCommands() {
  RegisterGeneralCommands();
  RegisterConfigCommands();
  RegisterBindCommands();
  RegisterVariableCommands();
  RegisterGameCommands();
  RegisterDebugCommands();
  RegisterFunCommands();
  RegisterMatchInfoCommands();
}

void RegisterAllConsoleWords() {
  RegisterConsoleCommands();
  RegisterTypingCommands();
  RegisterObjectDumpCommands();
  RegisterFrameWords();
  RegisterSoundWords();
}

std::vector<std::string> RegisteredConsoleWords() {
  const auto& t = Handlers();
  std::vector<std::string> words;
  words.reserve(t.count);
  for (size_t i = 0; i < t.count; ++i) words.push_back(t.entries[i].word);
  return words;
}

std::span<const char* const> WordsRegisteredAbove() { return kLaterWords; }

std::vector<std::string> CommandListWords() {
  RegisterAllConsoleWords();
  std::vector<std::string> words = RegisteredConsoleWords();
  for (const char* w : kLaterWords) words.emplace_back(w);
  for (const auto& row : VarTable()) words.push_back(row.name);
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  // The authorization words stay secret: a line of either is never listed.
  const auto secret = [](const std::string& w) {
    return SameText(w, Vars().cl_botauthword.View()) || SameText(w, Vars().cl_botdllword.View());
  };
  words.erase(std::remove_if(words.begin(), words.end(), secret), words.end());
  return words;
}

std::string BuildCommandList() {
  std::string out;
  for (const auto& w : CommandListWords()) out += w + "\r\n";
  return out;
}

}  // namespace vrl
