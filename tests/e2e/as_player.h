// File permissions bind only a user who is not root: a test run as root
// starts the program as "nobody", with the test folder open to it, to see
// what a player meets in a folder it cannot write.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/test_dir.h"

namespace vrltest {

// Whether the program at `path` can be reached and run as that user here
// (not from a build folder under a closed home folder).
inline bool PlayerCanRun(const std::string& path) {
  if (::geteuid() != 0) return true;
  const std::string cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups test -x '" + path + "' 2>/dev/null";
  return std::system(cmd.c_str()) == 0;
}

// The words that start a program as that user (none when the test is not
// root); everything in `dir` is opened to it.
inline std::vector<std::string> AsPlayer(const TempDir& dir) {
  namespace fs = std::filesystem;
  if (::geteuid() != 0) return {};
  for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
    fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
  fs::permissions(dir.Path(), fs::perms::all, fs::perm_options::add);
  return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

}  // namespace vrltest
