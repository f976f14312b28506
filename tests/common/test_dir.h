// A fresh temporary folder for one test, removed afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vrltest {
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the folder's real name over the six X's, so it needs this writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "vrltest-XXXXXX").string();
    char* p = ::mkdtemp(tmpl.data());
    path_ = p ? p : "";
  }
  ~TempDir() {
    // With an error_code, a failed removal doesn't throw out of the destructor, which would end
    // the program.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
}  // namespace vrltest
