// Where configuration files are read and written: the base directory and,
// when the program was started with a game directory, that directory. The
// program's start-up fills them; names are resolved inside them only.
#pragma once
#include <string>

namespace vrl {

struct ConsolePaths {
  std::string BaseDir;      // basevrl beside the program (or VRL_HOME)
  std::string GameDir;      // full path of the "+game" directory; empty when none
  std::string GameDirName;  // its name; empty when none
};

ConsolePaths& Paths();
void SetBaseDir(const std::string& dir);
void SetGameDir(const std::string& full_path, const std::string& name);

}  // namespace vrl
