#include "net_probe_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "net_probe_udp.h"

extern char** environ;

namespace netkit {

ChildProcess::~ChildProcess() {
  if (Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseInput();
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         const std::string& out_file, const std::string& cwd) {
  out_file_ = out_file;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!env.count(entry.substr(0, entry.find('=')))) env_text.push_back(entry);
  }
  for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
  std::vector<char*> env_ptrs, arg_ptrs;
  for (auto& e : env_text) env_ptrs.push_back(e.data());
  env_ptrs.push_back(nullptr);
  std::vector<std::string> args = argv;
  for (auto& a : args) arg_ptrs.push_back(a.data());
  arg_ptrs.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  const int rc = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, arg_ptrs.data(), env_ptrs.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[0]);
  input_ = pipe_fds[1];
  if (rc != 0) {
    pid_ = -1;
    CloseInput();
    return false;
  }
  return true;
}

bool ChildProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  if (r == pid_) exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  pid_ = -1;
  return false;
}

void ChildProcess::WriteLine(const std::string& line) {
  if (input_ < 0) return;
  const std::string text = line + "\n";
  // A program that has ended leaves a broken pipe: no signal, no write.
  signal(SIGPIPE, SIG_IGN);
  [[maybe_unused]] const ssize_t n = write(input_, text.data(), text.size());
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

std::string ChildProcess::Output() const {
  std::ifstream in(out_file_, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool ChildProcess::WaitForText(const std::string& text, int timeout_ms, int after) {
  const int64_t end = NowMs() + timeout_ms;
  while (true) {
    int seen = 0;
    for (const std::string& line : SplitLines(Output()))
      if (line.find(text) != std::string::npos && ++seen > after) return true;
    if (NowMs() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int ChildProcess::Wait(int timeout_ms) {
  const int64_t end = NowMs() + timeout_ms;
  while (Running()) {
    if (NowMs() >= end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return exit_code_;
}

int ChildProcess::Stop(int timeout_ms) {
  if (Running()) kill(pid_, SIGTERM);
  return Wait(timeout_ms);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<std::string> RunToolLines(const std::vector<std::string>& argv, int timeout_ms, int* exit_code) {
  char name[] = "/tmp/net_tool_XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  ChildProcess p;
  std::vector<std::string> lines;
  if (p.Start(argv, {}, name)) {
    p.CloseInput();
    const int code = p.Wait(timeout_ms);
    if (exit_code) *exit_code = code;
    lines = SplitLines(p.Output());
  }
  unlink(name);
  return lines;
}

long ResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

}  // namespace netkit
