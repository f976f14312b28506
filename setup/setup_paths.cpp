/*
 * Works out where the game program and the settings file are. FindSetupPaths locates the program
 * first, then searches for the base folder from the program's folder, unless the caller names one,
 * and appends the settings file name.
 */
#include "setup/setup_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/file_paths.h"

namespace vrl {
namespace {

// Makes a path absolute and resolves ".." by text alone, without following symbolic links:
// "/b/setup/../game/" becomes "/b/game". The root "/" keeps its slash.
std::string Normal(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(p, ec);
  // With no absolute form available, the path is tidied as given and may stay relative.
  if (ec) abs = p;
  std::string out = abs.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // The regular-file test matters because directories usually pass X_OK too.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string FindGameProgram(const std::string& program_dir) {
  const std::filesystem::path dir(program_dir);
  const std::string beside = Normal(dir / kGameProgramName);
  if (IsExecutableFile(beside)) return beside;
  const std::string build_tree = Normal(dir / ".." / "game" / kGameProgramName);
  if (IsExecutableFile(build_tree)) return build_tree;
  // Neither place has it: the first path is returned anyway, so StartGame can name it in its
  // message.
  return beside;
}

std::string FindBaseDir(const std::string& game_dir, const char* vrl_home) {
  // An empty value counts as unset. A given folder is used without checking that it exists.
  if (vrl_home && *vrl_home) return Normal(vrl_home);
  const std::filesystem::path dir(game_dir);
  const std::string beside = Normal(dir / "basevrl");
  if (DirectoryExists(beside)) return beside;
  const std::string build_tree = Normal(dir / ".." / "basevrl");
  if (DirectoryExists(build_tree)) return build_tree;
  return beside;
}

std::string SetupIniPath(const std::string& base_dir) { return JoinPath(base_dir, kSetupIniFileName); }

SetupPaths FindSetupPaths(const std::string& program_dir, const char* vrl_home) {
  SetupPaths p;
  p.game_program = FindGameProgram(program_dir);
  const std::string game_dir = std::filesystem::path(p.game_program).parent_path().string();
  p.ini_name = SetupIniPath(FindBaseDir(game_dir, vrl_home));
  return p;
}

}  // namespace vrl
