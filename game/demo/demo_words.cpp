/*
 * Turns the four console words into calls on the recorder and the player. The recording words
 * share one set of refusals, and "autorecord" only makes up a name and then runs an ordinary
 * "record" line, so the path rules in RecordingPath apply to both. Stopping and playing are passed
 * on almost directly.
 */
#include "game/demo/demo_words.h"

#include <ctime>

#include "common/file_paths.h"
#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/console/console_state.h"
#include "game/demo/demo_player.h"
#include "game/demo/demo_recorder.h"
#include "game/protocol/wire_values.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_search.h"
#include "game/world/match/match_end.h"
#include "game/world/match/match_start.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

constexpr size_t kMaxRecordName = 70;

// The refusals "record" and "autorecord" share; true when one was printed.
bool RecordRefused() {
  if (InMenu()) {
    ConsolePrint("Can record only in game.");
    return true;
  }
  if (IsDemoRecording()) {
    ConsolePrint("Already recording.");
    return true;
  }
  if (Match().DemoPlaying) {
    ConsolePrint("Cant record. demo is playing.");
    return true;
  }
  if (MatchFlow().MatchOver) {
    ConsolePrint("Game finished. Please restart.");
    return true;
  }
  return false;
}

void CmdRecord(const ConsoleLine& line) {
  const std::string name = GetWordsFrom(line.work, 1);
  if (name.empty()) return ConsolePrint("Usage: record filename");
  if (RecordRefused()) return;
  const std::string path = RecordingPath(name);
  if (path.empty()) return ConsolePrint("Cannot record " + name + ": demo names stay inside the demos folder.");
  StartDemoRecording(name, path);
}

void CmdAutoRecord(const ConsoleLine&) {
  // The checks run here first so that a refusal is printed before the line goes out quietly;
  // CmdRecord then runs them again.
  if (RecordRefused()) return;
  ConsoleExecuteLineQuiet("record " + AutoRecordName());
}

void CmdStopRecord(const ConsoleLine&) {
  if (!IsDemoRecording()) return ConsolePrint("Not recording.");
  StopDemoRecording(kStopReason);
}

void CmdDemo(const ConsoleLine& line) { PlayDemo(line.raw, GetWordsFrom(line.work, 1)); }

void Cut(std::string& s) {
  if (s.size() > kMaxRecordName) s.resize(kMaxRecordName);
}

}  // namespace

std::string RecordingPath(const std::string& name) {
  if (!IsSafeRelativeName(name)) return {};
  const auto& dirs = MapSearch();
  std::string folder = JoinPath(dirs.BaseDir, "demos");
  // The game's folder replaces the base one only when its name resolves and the directory exists;
  // otherwise the base folder stays.
  if (!dirs.GameDir.empty())
    if (auto game = ResolveName(dirs.GameDir, "demos"); game && DirectoryExists(*game)) folder = *game;
  auto path = ResolveName(folder, name + ".vdm", false);
  return path ? *path : std::string();
}

std::string AutoRecordName() {
  int players = 0;
  for (int s = 0; s < kMaxPlayers; ++s) players += Player(s) != nullptr;
  // The more players, the fewer characters each name keeps: 24 for two players, 6 for eight. The
  // test on keep below stops a negative result from turning into a huge size.
  const int keep = 30 - 3 * players;
  std::string name;
  for (int s = 0; s < kMaxPlayers; ++s) {
    const Tplayer* p = Player(s);
    if (p == nullptr) continue;
    std::string n = StripColorCodes(p->name.View());
    if (static_cast<int>(n.size()) > keep) n.resize(keep > 0 ? static_cast<size_t>(keep) : 0);
    name += n + "_";
    // Five names of 15 characters with their underscores come to 80, which is cut to 70 here.
    Cut(name);
  }
  const std::string file = LowerCase(MapInfo().MapFileName.View());
  name += "(" + file + ")_";
  Cut(name);
  char when[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(when, sizeof when, "%Y-%m-%d_%H:%M:%S", &local);
  name += std::string(GameTypeShortName(Vars().gametype)) + "_" + when;
  Cut(name);
  // Sanitizing comes last so that it sees the complete name, with the colons of the time and
  // whatever players put in their names.
  return SanitizeFileName(name);
}

void RegisterDemoWords() {
  RegisterConsoleCommand("record", CmdRecord);
  RegisterConsoleCommand("autorecord", CmdAutoRecord);
  RegisterConsoleCommand("stoprecord", CmdStopRecord);
  RegisterConsoleCommand("demo", CmdDemo);
}

}  // namespace vrl
