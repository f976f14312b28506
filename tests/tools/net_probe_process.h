// A program started by a network test and run beside it: standard input
// from a pipe the test writes console lines into, standard output and error
// into a file the test reads while it runs, stopped by its own process id.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace netkit {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts argv[0] with the extra environment, in the folder `cwd` (empty:
  // the test's own); its output goes to out_file.
  bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             const std::string& out_file, const std::string& cwd = "");
  pid_t Pid() const { return pid_; }
  bool Running();

  // One line on the program's standard input.
  void WriteLine(const std::string& line);
  // Closes standard input.
  void CloseInput();

  // Everything the program wrote so far.
  std::string Output() const;
  // Waits until a line of the output contains `text` (counting from the
  // `after`-th such line); false when the time ran out.
  bool WaitForText(const std::string& text, int timeout_ms, int after = 0);

  // Waits for the end; past the time it is killed. The exit code, or -1
  // when it did not end by itself.
  int Wait(int timeout_ms);
  // SIGTERM, then the end (SIGKILL past the time).
  int Stop(int timeout_ms = 3000);

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int exit_code_ = -1;
  std::string out_file_;
};

// Runs a tool to its end and gives its standard output lines.
std::vector<std::string> RunToolLines(const std::vector<std::string>& argv, int timeout_ms, int* exit_code = nullptr);

// The lines of a text.
std::vector<std::string> SplitLines(const std::string& text);

// Kilobytes of resident memory of a running process (VmRSS in
// /proc/<pid>/status), -1 when unknown.
long ResidentKb(pid_t pid);

}  // namespace netkit
