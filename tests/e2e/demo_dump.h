// The dump program's reading of a demo file (tests/tools/demo_dump), one
// line per record: "<seconds>:<frames> <KIND> name=value ...".
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run_program.h"

namespace vrltest {

// The dump program's lines of a demo; a failing dump fails the test.
inline std::vector<std::string> DemoDumpLines(const std::string& file) {
  const std::string cmd = "'" + BinaryDir() + "/tests/tools/demo_dump' '" + file + "'";
  std::vector<std::string> lines;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return lines;
  char buf[2048];
  while (std::fgets(buf, sizeof buf, p) != nullptr) {
    std::string l = buf;
    if (!l.empty() && l.back() == '\n') l.pop_back();
    lines.push_back(l);
  }
  EXPECT_EQ(::pclose(p), 0) << file;
  return lines;
}

// A field's value in a dump line ("... name=value ..."), or "" without it.
inline std::string DumpField(const std::string& line, const std::string& name) {
  const size_t at = line.find(" " + name + "=");
  if (at == std::string::npos) return "";
  const size_t from = at + name.size() + 2;
  return line.substr(from, line.find(' ', from) - from);
}

// The record's kind word ("0:12 DDEMO_GAMEEND reason=4" gives DDEMO_GAMEEND).
inline std::string DumpKind(const std::string& line) {
  const size_t a = line.find(' ');
  if (a == std::string::npos) return "";
  return line.substr(a + 1, line.find(' ', a + 1) - a - 1);
}

}  // namespace vrltest
