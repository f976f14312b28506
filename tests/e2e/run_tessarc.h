// Runs the map editor program for a whole-program test: off-screen Qt, the
// base directory given, an input script played into it, and its output and
// exit status afterwards.
#pragma once
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"

namespace vrltest {

inline ProgramRun RunTessarc(const TempDir& dir, const std::string& home, const std::vector<std::string>& args,
                             const std::string& script, const std::map<std::string, std::string>& env) {
  const std::string script_file = dir / "input.txt";
  const std::string out_file = dir / "tessarc_out.txt";
  {
    std::ofstream out(script_file, std::ios::binary);
    out << script;
  }
  std::string cmd = "cd '" + dir.Path() + "' && env QT_QPA_PLATFORM=offscreen VRL_HOME='" + home +
                    "' VRL_INPUT_SCRIPT='" + script_file + "'";
  for (const auto& [k, v] : env) cmd += " " + k + "='" + v + "'";
  cmd += " timeout 120 '" + BinaryDir() + "/editor/tessarc'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " < /dev/null > '" + out_file + "' 2>&1";
  return RunToFile(cmd, out_file);
}

}  // namespace vrltest
