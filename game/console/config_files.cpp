#include "game/console/config_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "common/file_paths.h"
#include "common/read_status.h"
#include "common/stale_temporaries.h"
#include "common/text_encoding.h"
#include "common/text_lines.h"
#include "common/text_words.h"
#include "game/console/config_run_guard.h"
#include "game/console/config_text_lines.h"
#include "game/console/console_exec.h"
#include "game/console/console_paths.h"
#include "game/console/console_state.h"
#include "game/console/console_vars.h"
#include "game/console/key_binds.h"
#include "game/frame/frame_state.h"
#include "game/platform/stop_signal.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"

namespace vrl {
namespace {

// The command-line parameter "protected" (compared exactly, as given), or
// the flag a test sets: no configuration file is written for the whole run.
bool ProtectedMode() {
  for (const auto& p : Console().Params)
    if (p == "protected") return true;
  return Console().ProtectedSwitch != 0;
}

constexpr unsigned kConfigFileMode = 0600;
// What the reading commands keep of a text setting's value.
constexpr size_t kHostNameKept = 30;
constexpr size_t kPlayerNameKept = 30;
constexpr size_t kPasswordKept = 50;

// A configuration name from a console line is accepted only when it stays
// inside its folder.
bool SafeConfigName(const std::string& file) { return IsSafeRelativeName(file); }

// Where a file of that name is read from: the first folder that holds an
// entry of that name, whatever it is (a folder or a pipe is then refused,
// not passed over); empty when none does.
std::string FindConfigFile(const std::string& file) {
  const auto& paths = Paths();
  if (!paths.GameDirName.empty() && !paths.GameDir.empty()) {
    if (auto p = ResolveName(paths.GameDir, file, true)) return *p;
  }
  if (!paths.BaseDir.empty()) {
    if (auto p = ResolveName(paths.BaseDir, file, true)) return *p;
  }
  return {};
}

// Reads a configuration file found at `path`. Empty `why` with kOk; else
// why it was not read, for the refusal line (empty for a missing file).
ReadStatus ReadConfigFile(const std::string& path, std::string& data, std::string& why) {
  if (path.empty()) return ReadStatus::kMissing;
  errno = 0;
  const ReadStatus read = ReadRegularFileStatus(path, data, kMaxConfigFileSize);
  const int err = errno;
  if (read == ReadStatus::kNotRegular) why = "it is not a regular file";
  if (read == ReadStatus::kTooLarge) why = "it is too large (more than 1 MB)";
  if (read == ReadStatus::kFailed) why = std::string("it cannot be read (") + std::strerror(err ? err : EIO) + ")";
  return read;
}

// A configuration line ends at CR LF, LF or a lone CR.
std::vector<std::string> SplitLines(const DecodedText& text) { return SplitTextLines(text, LineEnds::kCrOrLf); }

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

// Runs a file's lines quietly, in order, except a line that would run the
// same file again.
void RunConfigLines(const std::string& name, const DecodedText& text) {
  ++Console().ConfigFilesRun;
  const std::vector<std::string> lines = SplitLines(text);
  const std::string self1 = "exec " + name, self2 = "exec " + name + ".cfg";
  for (const auto& l : lines) {
    if (StopRequested()) return;  // the program is ending: the rest is not run
    const std::string lower = LowerCase(l);
    if (lower == self1 || lower == self2) continue;
    ConsoleExecuteLineQuiet(l);
  }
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
  const bool overwrite = existing && FileExists(*existing);
  // Reported saved only once it is: a failed write prints its own line.
  if (!WriteConfig(name)) return;
  if (overwrite) ConsolePrint("^2" + name + ".cfg saved (overwrited).");
  else ConsolePrint("^2" + name + ".cfg saved.");
}

// Where WriteConfig writes name + ".cfg"; nothing when there is no folder
// or the name leaves it.
std::optional<std::string> ConfigWritePath(const std::string& name) {
  const std::string file = name + ".cfg";
  if (!SafeConfigName(file)) return std::nullopt;
  const auto& paths = Paths();
  const std::string& dir = !paths.GameDirName.empty() && !paths.GameDir.empty() ? paths.GameDir : paths.BaseDir;
  if (dir.empty()) return std::nullopt;
  return ResolveName(dir, file, false);
}

}  // namespace

void ExecConfig(const std::string& name, bool announce) {
  auto& con = Console();
  const std::string file = name + ".cfg";
  if (!SafeConfigName(file)) {
    ConsolePrint("^1Invalid config name \"" + name + "\": it must stay inside the game folder.");
    return;
  }
  ConfigRunGuard run(file, ConfigKey(file));
  if (!run.Admitted()) return;
  const bool main_file = ConfigKey(file) == "vrlconfig.cfg";
  std::string data, why;
  const ReadStatus read = ReadConfigFile(FindConfigFile(file), data, why);
  if (main_file) {
    con.MainConfigRefused = why;
    con.MainConfigEncoding = FileEncoding::kPlain;
  }
  if (read == ReadStatus::kMissing) {
    ConsolePrint(file + " not found.");
    return;
  }
  if (read != ReadStatus::kOk) {
    ConsolePrintForced("^1" + file + " not run: " + why + ".");
    return;
  }
  const DecodedText text = DecodeTextFile(data);
  if (main_file) con.MainConfigEncoding = text.encoding;
  if (const std::string loss = DecodeLossLine(file, text); !loss.empty()) ConsolePrintForced("^3" + loss);
  RunConfigLines(name, text);
  if (announce) ConsolePrintForced("execing " + file);
}

void ExecConfigText(const std::string& name, std::string_view data) {
  const std::string file = name + ".cfg";
  ConfigRunGuard run(file, ConfigKey(file));
  if (run.Admitted()) RunConfigLines(name, DecodeTextFile(data));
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
  // A value no line can give back is left out, with a line saying so.
  const auto text = [&](const char* word, std::string_view value, size_t keep) {
    if (auto line = TextSettingLine(word, value, keep)) lines.push_back(std::move(*line));
    else
      ConsolePrint(std::string("^1") + word + " not saved in " + name + ".cfg: a configuration line cannot hold it.");
  };
  text("sv_hostname", v.sv_hostname.View(), kHostNameKept);
  text("sv_maplistfile", v.sv_maplistfile, std::string_view::npos);
  lines.push_back("model " + LowerCase(v.model.View()));
  lines.push_back("p2model " + LowerCase(v.p2model.View()));
  text("p2name", v.p2name.View(), kPlayerNameKept);
  text("name", v.name.View(), kPlayerNameKept);
  if (!v.rconpassword.empty()) text("rconpassword", v.rconpassword, kPasswordKept);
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

bool WriteConfig(const std::string& name) {
  auto& con = Console();
  if (ProtectedMode()) return false;
  if (name == "vrlconfig" && con.DontSaveConfig) return false;
  const std::string file = name + ".cfg";
  const auto path = ConfigWritePath(name);
  if (!path) {
    ConsolePrint("^1Could not write " + file);
    return false;
  }
  RemoveStaleConfigTemp(name);
  if (name == "vrlconfig" && !con.MainConfigRefused.empty()) {
    ConsolePrintForced("^1" + file + " not written: it was not read (" + con.MainConfigRefused + "), so it is kept.");
    return false;
  }
  std::string data;
  for (const auto& l : BuildConfigLines(name)) {
    data += l;
    data += "\r\n";
  }
  // A main file saved as UTF-16 (Notepad's "Unicode") is written back so;
  // the 8-bit lines would read wrong after a UTF-8 mark, so that mark is not.
  if (name == "vrlconfig" && IsUtf16(con.MainConfigEncoding)) data = EncodeTextFile(data, con.MainConfigEncoding);
  if (!WriteWholeFile(*path, data, kConfigFileMode)) {
    const int error = errno;
    ConsolePrint("^1" + CouldNotWriteText(file, error));
    return false;
  }
  return true;
}

void RemoveStaleConfigTemp(const std::string& name) {
  if (ProtectedMode()) return;
  const auto path = ConfigWritePath(name);
  if (!path) return;
  if (const auto target = WriteTarget(*path)) ClearStaleTemporaries(*target);
}

bool LoadCommandNames() {
  auto& names = Console().CommandNames;
  names.clear();
  if (Paths().BaseDir.empty()) return false;
  const auto path = ResolveName(Paths().BaseDir, "system/contab.dat", true);
  std::string data;
  if (!path || !ReadWholeFile(*path, data, kMaxConfigFileSize)) return false;
  const DecodedText text = DecodeTextFile(data);
  if (const std::string loss = DecodeLossLine("contab.dat", text); !loss.empty()) ConsolePrint("^3" + loss);
  for (auto& l : SplitLines(text))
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
