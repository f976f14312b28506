// Lines on standard input: the bytes (after the first, which picks how the
// input is split into writes) reach a line reader through a pipe, a piece at
// a time, then the writer closes. The lines must be the same however the
// input was split: each line without its end of line and one CR before it,
// a line longer than the limit cut to its first bytes. Then each line runs
// as the program runs a line from standard input, at the console, where an
// exec finds files that run one another (ConfigTree): however they exec,
// one line runs no more files than one exec may.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/config_tree.h"
#include "fuzz/fresh_console.h"
#include "fuzz/fuzz_seeds.h"
#include "game/platform/system_info.h"

namespace {

std::vector<std::string> Expected(std::string_view in) {
  const size_t max = vrl::StdinLines::kMaxLine;
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < in.size()) {
    const size_t nl = in.find('\n', pos);
    std::string line(in.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
    if (line.size() > max) {
      line.resize(max);
    } else if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (nl != std::string_view::npos || !line.empty()) out.push_back(std::move(line));
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return out;
}

// Runs the lines at the console; false when one ran more files than one
// exec may.
bool RunAtConsole(const std::vector<std::string>& lines) {
  vrlfuzz::FreshConsole();
  struct LeaveFresh {
    ~LeaveFresh() { vrlfuzz::FreshConsole(); }
  } leave_fresh;
  vrl::Paths().BaseDir = vrlfuzz::ConfigTree::Dir();
  vrl::Console().ProtectedSwitch = 1;
  for (const auto& line : lines) {
    const uint64_t before = vrl::Console().ConfigFilesRun;
    vrl::ConsoleExecuteLine(line);
    if (vrl::Console().ConfigFilesRun - before > static_cast<uint64_t>(vrl::kMaxConfigFilesPerExec)) return false;
  }
  return true;
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](uint8_t split, const std::string& text) {
    std::vector<uint8_t> v{split};
    v.insert(v.end(), text.begin(), text.end());
    seeds.push_back(std::move(v));
  };
  add(0, "map dm1\r\nsay hello\n\nquit");
  add(7, std::string(vrl::StdinLines::kMaxLine - 5, 'x') + "abcdef\r\nnext\n");
  add(200, std::string(vrl::StdinLines::kMaxLine, 'y') + "\r\n" + std::string(5000, 'z'));
  add(3, "a\rb\n\r\n\n");
  // Files that run one another; a line of many words; a name with a CR.
  add(9, "exec a\r\nexec x\nexec self\nh_exec b\nexec y\n");
  std::string words = "echo";
  while (words.size() < vrl::StdinLines::kMaxLine * 2) words += " a";
  add(40, words + "\nsv_hostname a\rb\nwriteconfig w\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t split = data[0];
  const std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  std::vector<std::string> got;
  {
    vrl::StdinLines reader(fds[0]);
    std::string line;
    auto drain = [&] {
      while (reader.Poll(line)) got.push_back(line);
    };
    // Piece sizes cycle through a pattern the first byte picks. Small
    // inputs are cut into pieces of up to 64 bytes; a long one into about
    // 32 pieces, so that the writes and polls per input stay few.
    const size_t limit = split < 128 ? std::max<size_t>(64, in.size() / 16) : 6000;
    size_t pos = 0, piece = 0;
    while (pos < in.size()) {
      const size_t want = 1 + ((split * 131u + piece * 977u) % limit);
      const size_t n = std::min(want, in.size() - pos);
      const ssize_t w = write(fds[1], in.data() + pos, n);
      if (w > 0) pos += static_cast<size_t>(w);
      drain();
      ++piece;
    }
    close(fds[1]);
    drain();
    if (reader.Poll(line)) std::abort();  // end of input stays quiet
  }
  close(fds[0]);
  if (got != Expected(in)) std::abort();
  if (!RunAtConsole(got)) std::abort();
  return 0;
}
