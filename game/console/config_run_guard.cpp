/*
 * Keeps the keys of the running configuration files on a stack in the shared console state, so
 * nested guards see one another. The constructor checks depth, repetition and budget, and pushes
 * the key only when all three pass; the destructor takes it off. Guards must end in reverse order
 * of creation, as scoped locals do.
 */
#include "game/console/config_run_guard.h"

#include <algorithm>

#include "common/file_paths.h"
#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/console/console_state.h"

namespace vrl {
namespace {

// A refusal line, printed only the first time this outermost exec refuses
// for that reason (`tag`: the reason and the file's key).
void RefuseOnce(const std::string& tag, const std::string& line) {
  auto& shown = Console().ExecRefusalsShown;
  if (std::find(shown.begin(), shown.end(), tag) != shown.end()) return;
  shown.push_back(tag);
  ConsolePrintForced(line);
}

}  // namespace

std::string ConfigKey(const std::string& file) {
  std::string key;
  for (const auto& part : SplitPathComponents(file)) key += (key.empty() ? "" : "/") + LowerCase(part);
  return key;
}

ConfigRunGuard::ConfigRunGuard(const std::string& file, const std::string& key) {
  auto& con = Console();
  // An empty stack marks the outermost exec; resetting the count in a nested one would lift the
  // limit.
  if (con.ExecStack.empty()) {
    con.ExecFilesLookedFor = 0;
    con.ExecRefusalsShown.clear();
  }
  if (static_cast<int>(con.ExecStack.size()) >= kMaxConfigDepth) {
    RefuseOnce("deep " + key, "^1" + file + " not run: configuration files nested too deep.");
    return;
  }
  if (std::find(con.ExecStack.begin(), con.ExecStack.end(), key) != con.ExecStack.end()) {
    RefuseOnce("running " + key, "^1" + file + " not run: it is already running.");
    return;
  }
  if (con.ExecFilesLookedFor >= kMaxConfigFilesPerExec) {
    RefuseOnce("budget", "^1More configuration files not run: one exec runs at most " +
                             std::to_string(kMaxConfigFilesPerExec) + " of them.");
    return;
  }
  // Counted before the file is sought, so a missing file uses up budget too.
  ++con.ExecFilesLookedFor;
  con.ExecStack.push_back(key);
  con.ExecDepth = static_cast<int>(con.ExecStack.size());
  admitted_ = true;
}

ConfigRunGuard::~ConfigRunGuard() {
  // A refused guard pushed nothing; popping here would drop a key still in use.
  if (!admitted_) return;
  auto& con = Console();
  con.ExecStack.pop_back();
  con.ExecDepth = static_cast<int>(con.ExecStack.size());
}

}  // namespace vrl
