// Configuration files that run one another. One outermost exec looks for at
// most kMaxConfigFilesPerExec files, nests them at most kMaxConfigDepth
// deep, and never runs a file that is already running (a runs b, b runs
// a). Each refusal is printed once per outermost exec, so a file of many
// refused lines prints one line, not one per line.
#pragma once
#include <string>

namespace vrl {

// Files that run one another nest at most this deep.
constexpr int kMaxConfigDepth = 8;
// Files one outermost exec may look for, itself included. A player's set of
// files (weapons, binds, one per map or mode) runs a few dozen at most; 64
// leaves room for that, and with the 1 MB cap on one file it bounds the
// lines one exec runs to 64 MB.
constexpr int kMaxConfigFilesPerExec = 64;

// Held while one file runs. `file` names it in messages ("a.cfg"); `key`
// tells files apart: the same key is the same file.
class ConfigRunGuard {
 public:
  ConfigRunGuard(const std::string& file, const std::string& key);
  ~ConfigRunGuard();
  ConfigRunGuard(const ConfigRunGuard&) = delete;
  ConfigRunGuard& operator=(const ConfigRunGuard&) = delete;
  // False: the file must not run (the reason was printed, once).
  bool Admitted() const { return admitted_; }

 private:
  bool admitted_ = false;
};

// The key of a configuration name: its path parts, lower case, joined by '/'.
std::string ConfigKey(const std::string& file);

}  // namespace vrl
