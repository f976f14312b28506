#include "game/console/config_files.h"

#include <algorithm>
#include <ctime>

#include "common/file_paths.h"
#include "common/read_status.h"
#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/console/console_paths.h"
#include "game/console/console_state.h"
#include "game/console/console_vars.h"
#include "game/console/key_binds.h"
#include "game/frame/frame_state.h"
#include "game/platform/stop_signal.h"
#include "game/world/console_print.h"
#include "game/world/game_vars.h"

namespace vrl {
namespace {

// The command-line parameter "protected" (compared exactly, as given), or
// the flag a test sets: no configuration file is written for the whole run.
bool ProtectedMode() {
  for (const auto& p : Frame().Params)
    if (p == "protected") return true;
  return Console().ProtectedSwitch != 0;
}

constexpr unsigned kConfigFileMode = 0600;

// A configuration name from a console line is accepted only when it stays
// inside its folder.
bool SafeConfigName(const std::string& file) { return IsSafeRelativeName(file); }

// Where an existing file of that name is read from; empty when none.
std::string FindConfigFile(const std::string& file) {
  const auto& paths = Paths();
  if (!paths.GameDirName.empty() && !paths.GameDir.empty()) {
    if (auto p = ResolveName(paths.GameDir, file, true); p && FileExists(*p)) return *p;
  }
  if (!paths.BaseDir.empty()) {
    if (auto p = ResolveName(paths.BaseDir, file, true); p && FileExists(*p)) return *p;
  }
  return {};
}

std::vector<std::string> SplitLines(std::string_view data) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  const std::string la = LowerCase(a), lb = LowerCase(b);
  if (la != lb) return la < lb;
  return a < b;
}

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char buf[64] = "";
  if (localtime_r(&now, &local)) std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

void CmdExec(const ConsoleLine& line, bool announce) {
  QuietLineScope quiet;
  ExecConfig(line.word1, announce);
}

void CmdExecAnnounced(const ConsoleLine& line) { CmdExec(line, true); }
void CmdHExec(const ConsoleLine& line) { CmdExec(line, false); }

void CmdWriteConfig(const ConsoleLine& line) {
  if (line.word1.empty()) {
    ConsolePrint("USAGE: writeconfig <filename>");
    return;
  }
  std::string name = LowerCase(line.word1).substr(0, 255);
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".cfg") == 0) name.resize(name.size() - 4);
  // Compare the name as the file system will see it, so that "./vrlconfig"
  // cannot reach the main file either.
  std::string plain;
  for (const auto& part : SplitPathComponents(name)) plain += (plain.empty() ? "" : "/") + part;
  if (plain == "vrlconfig") {
    ConsolePrint("You can't overwrite vrlconfig.cfg, please select another config name.");
    return;
  }
  if (!SafeConfigName(name + ".cfg")) {
    ConsolePrint("^1Invalid config name \"" + name + "\": it must stay inside the game folder.");
    return;
  }
  // Under "protected" nothing is written, so nothing is reported saved.
  if (ProtectedMode()) return;
  const auto existing = Paths().BaseDir.empty() ? std::nullopt : ResolveName(Paths().BaseDir, name + ".cfg", true);
  if (existing && FileExists(*existing)) ConsolePrint("^2" + name + ".cfg saved (overwrited).");
  else ConsolePrint("^2" + name + ".cfg saved.");
  WriteConfig(name);
}

}  // namespace

void ExecConfig(const std::string& name, bool announce) {
  auto& con = Console();
  const std::string file = name + ".cfg";
  if (!SafeConfigName(file)) {
    ConsolePrint("^1Invalid config name \"" + name + "\": it must stay inside the game folder.");
    return;
  }
  if (con.ExecDepth >= kMaxConfigDepth) {
    ConsolePrintForced("^1" + file + " not run: configuration files nested too deep.");
    return;
  }
  const std::string path = FindConfigFile(file);
  std::string data;
  const ReadStatus read = path.empty() ? ReadStatus::kMissing : ReadWholeFileStatus(path, data, kMaxConfigFileSize);
  if (read == ReadStatus::kTooLarge) {
    ConsolePrintForced("^1" + file + " not run: it is too large (more than 1 MB).");
    return;
  }
  if (read != ReadStatus::kOk) {
    ConsolePrint(file + " not found.");
    return;
  }
  ExecConfigText(name, data);
  if (announce) ConsolePrintForced("execing " + file);
}

void ExecConfigText(const std::string& name, std::string_view data) {
  auto& con = Console();
  if (con.ExecDepth >= kMaxConfigDepth) return;
  const std::vector<std::string> lines = SplitLines(data);
  const std::string self1 = "exec " + name, self2 = "exec " + name + ".cfg";
  ++con.ExecDepth;
  struct Leave {
    ~Leave() { --Console().ExecDepth; }
  } leave;
  for (const auto& l : lines) {
    if (StopRequested()) return;  // the program is ending: the rest is not run
    const std::string lower = LowerCase(l);
    if (lower == self1 || lower == self2) continue;
    ConsoleExecuteLineQuiet(l);
  }
}

std::vector<std::string> BuildConfigLines(const std::string& name) {
  const GameVars& v = Vars();
  std::vector<std::string> lines;
  lines.reserve(VarTable().size() + kActionKeyCount + 32);  // the binds of a usual file fit
  if (name != "vrlconfig") lines.push_back("// generated by VRL, " + NowText());
  for (const auto& row : VarTable())
    if (row.saved) lines.push_back(VarConfigLine(row));
  // Texts keep their case where the reading commands keep it (names,
  // host name, map list file, password); model names are read lower case.
  lines.push_back("sv_hostname " + v.sv_hostname.Str());
  lines.push_back("sv_maplistfile " + v.sv_maplistfile);
  lines.push_back("model " + LowerCase(v.model.View()));
  lines.push_back("p2model " + LowerCase(v.p2model.View()));
  lines.push_back("p2name " + v.p2name.Str());
  lines.push_back("name " + v.name.Str());
  if (!v.rconpassword.empty()) lines.push_back("rconpassword " + v.rconpassword);
  if (name == "vrlconfig" && v.noplayer == 2) lines.push_back("noplayer 2");
  AddActionLines(lines);
  AddBindLines(lines);
  // Sorted by the lower-case line, then by the line itself, compared in
  // place (no lowered copies). That order is total (only equal lines tie),
  // so an unstable sort gives the same file as a stable one.
  const auto lower = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u;
  };
  std::sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
      if (lower(a[i]) != lower(b[i])) return lower(a[i]) < lower(b[i]);
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
  });
  return lines;
}

void WriteConfig(const std::string& name) {
  auto& con = Console();
  if (ProtectedMode()) return;
  if (name == "vrlconfig" && con.DontSaveConfig) return;
  const std::string file = name + ".cfg";
  if (!SafeConfigName(file)) return;
  const auto& paths = Paths();
  const std::string& dir = !paths.GameDirName.empty() && !paths.GameDir.empty() ? paths.GameDir : paths.BaseDir;
  const auto path = dir.empty() ? std::nullopt : ResolveName(dir, file, false);
  if (!path) {
    ConsolePrint("^1Could not write " + file);
    return;
  }
  std::string data;
  for (const auto& l : BuildConfigLines(name)) {
    data += l;
    data += "\r\n";
  }
  if (!WriteWholeFile(*path, data, kConfigFileMode)) ConsolePrint("^1Could not write " + file);
}

bool LoadCommandNames() {
  auto& names = Console().CommandNames;
  names.clear();
  if (Paths().BaseDir.empty()) return false;
  const auto path = ResolveName(Paths().BaseDir, "system/contab.dat", true);
  std::string data;
  if (!path || !ReadWholeFile(*path, data, kMaxConfigFileSize)) return false;
  for (auto& l : SplitLines(data))
    if (!l.empty()) names.push_back(std::move(l));
  std::sort(names.begin(), names.end(), LessNoCase);
  return true;
}

void RegisterConfigCommands() {
  RegisterConsoleCommand("exec", CmdExecAnnounced);
  RegisterConsoleCommand("h_exec", CmdHExec);
  RegisterConsoleCommand("writeconfig", CmdWriteConfig);
}

}  // namespace vrl
