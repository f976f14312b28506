// Where the settings program finds the game program and the settings file.
// Everything is found from the program's own folder (or VRL_HOME), never from
// the current directory, so that the file the game reads is the file edited
// here wherever the program is started from.
#pragma once
#include <string>

namespace vrl {

// The game program's file name.
inline constexpr const char* kGameProgramName = "vrl";
// The settings file's name inside the base directory.
inline constexpr const char* kSetupIniFileName = "vrlsetup.ini";

// The game program beside the settings program in `program_dir`: in an
// installed tree both sit in one folder (program_dir/vrl); in a build tree
// each program has its own folder under the build folder
// (program_dir/../game/vrl). The first of these that is an executable file;
// when neither is, program_dir/vrl. Always an absolute, normalised path when
// `program_dir` is absolute.
std::string FindGameProgram(const std::string& program_dir);

// The base directory for a game program in `game_dir`, as the game takes it:
// `vrl_home` when it is set and not empty; otherwise game_dir/basevrl, or,
// when that folder is missing and the build tree's base data folder beside
// the game's folder (game_dir/../basevrl) exists, that one.
std::string FindBaseDir(const std::string& game_dir, const char* vrl_home);

// The absolute path of the settings file of that base directory.
std::string SetupIniPath(const std::string& base_dir);

// What the settings program uses, found from its own folder.
struct SetupPaths {
  std::string game_program;  // absolute path of the game program
  std::string ini_name;      // absolute path of the settings file
};
SetupPaths FindSetupPaths(const std::string& program_dir, const char* vrl_home);

// True for a regular file that this user may execute.
bool IsExecutableFile(const std::string& path);

}  // namespace vrl
