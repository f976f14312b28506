// A folder of configuration files that run one another, for targets whose
// input can exec them: a and b run each other ten times a line, x runs y
// ten times and y runs z ten times (111 files without a cycle), self runs
// itself. The folder is made once per process and removed at its exit.
// work_bound: the files one outermost exec may run.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/console/config_run_guard.h"

namespace vrlfuzz {

class ConfigTree {
 public:
  static const std::string& Dir() {
    static ConfigTree tree;
    return tree.dir_;
  }

 private:
  ConfigTree() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vrlfuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    const auto tens = [](const std::string& line) {
      std::string s;
      for (int i = 0; i < 10; ++i) s += line;
      return s;
    };
    Write("a.cfg", tens("exec b\n"));
    Write("b.cfg", tens("exec a\n"));
    Write("x.cfg", tens("exec y\n"));
    Write("y.cfg", tens("exec z\n"));
    Write("z.cfg", "fraglimit 3\n");
    Write("self.cfg", "exec self\nexec ./self\nexec a\n");
  }
  ~ConfigTree() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/" + name) << text; }
  std::string dir_;
};

}  // namespace vrlfuzz
