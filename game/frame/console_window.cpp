#include "game/frame/console_window.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/file_paths.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"

namespace vrl {
namespace {

// Ring of the newest memo lines; `first` is the slot of the oldest.
struct Memo {
  std::array<std::string, kConsoleWindowMemoMax> lines;
  size_t first = 0;
  size_t count = 0;
};

Memo& TheMemo() {
  static Memo memo;
  return memo;
}

// The memo slot being replaced, or -1: a last-moment save (from a signal
// handler that interrupted the replacement) leaves that slot out. Also set
// while a line goes to standard output, so such a save starts its own line
// on a fresh one.
volatile std::sig_atomic_t g_busy_slot = -1;
volatile std::sig_atomic_t g_writing_stdout = 0;

// Where a last-moment save puts the log: the file LOG.txt resolves to,
// links followed, worked out while it was safe to.
char g_last_log_path[4096] = {};

constexpr unsigned kLogFileMode = 0600;  // the log may hold what others must not read

std::string CleanLine(const std::string& line) {
  std::string out = line;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return out;
}

}  // namespace

void ConsoleWindowAddLine(const std::string& line) {
  std::string clean = CleanLine(MaskSecrets(line));
  g_writing_stdout = 1;
  std::fwrite(clean.data(), 1, clean.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  g_writing_stdout = 0;

  auto& m = TheMemo();
  const bool full = m.count == kConsoleWindowMemoMax;
  const size_t slot = full ? m.first : (m.first + m.count) % kConsoleWindowMemoMax;
  g_busy_slot = static_cast<std::sig_atomic_t>(slot);
  // The compiler keeps the memo's change between the two notes.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  m.lines[slot] = std::move(clean);  // when full, the oldest line gives way
  if (full) m.first = (m.first + 1) % kConsoleWindowMemoMax;
  else ++m.count;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_busy_slot = -1;
}

size_t ConsoleWindowLineCount() { return TheMemo().count; }

const std::string& ConsoleWindowLineAt(size_t index) {
  static const std::string empty;
  const auto& m = TheMemo();
  if (index >= m.count) return empty;
  return m.lines[(m.first + index) % kConsoleWindowMemoMax];
}

bool SaveConsoleLog(const std::string& dir) {
  if (Vars().log == 0) return false;
  std::string text;
  const size_t n = ConsoleWindowLineCount();
  for (size_t i = 0; i < n; ++i) {
    // Lines printed before the password was set are masked now.
    text += MaskSecrets(ConsoleWindowLineAt(i));
    text += '\n';
  }
  const auto path = ResolveName(dir, "LOG.txt", /*must_exist=*/false);
  if (!path || !WriteWholeFile(*path, text, kLogFileMode)) {
    ConsolePrint("cannot save log.txt.");
    return false;
  }
  return true;
}

void PrepareLastMomentLog(const std::string& dir) {
  g_last_log_path[0] = '\0';
  const auto path = ResolveName(dir, "LOG.txt", /*must_exist=*/false);
  const auto target = path ? WriteTarget(*path) : std::nullopt;
  if (!target || target->size() >= sizeof g_last_log_path) return;
  std::memcpy(g_last_log_path, target->c_str(), target->size() + 1);
}

namespace {
// Writes a line masked, through a buffer on the stack; a line longer than
// the buffer is cut (masking pieces apart could miss a password that
// spans two of them).
bool WriteMaskedLine(int fd, const std::string& line) {
  char buf[8192];
  const size_t n = line.size() < sizeof buf ? line.size() : sizeof buf;
  std::memcpy(buf, line.data(), n);
  MaskSecretsInPlace(buf, n);
  return WriteAllTo(fd, buf, n) && WriteAllTo(fd, "\n", 1);
}
}  // namespace

void LastMomentLine(const char* line) {
  const size_t size = std::strlen(line);
  // A line cut off by the signal is ended first.
  if (g_writing_stdout) WriteAllTo(STDOUT_FILENO, "\n", 1);
  WriteAllTo(STDOUT_FILENO, line, size);
  WriteAllTo(STDOUT_FILENO, "\n", 1);
  if (Vars().log == 0 || g_last_log_path[0] == '\0') return;
  char tmp[sizeof g_last_log_path + kTempNameExtra];
  const int fd = CreateTempBeside(g_last_log_path, tmp, sizeof tmp);
  if (fd < 0) return;
  const auto& m = TheMemo();
  const size_t count = m.count, first = m.first;
  bool ok = true;
  for (size_t i = 0; i < count && ok; ++i) {
    const size_t slot = (first + i) % kConsoleWindowMemoMax;
    if (static_cast<std::sig_atomic_t>(slot) == g_busy_slot) continue;
    ok = WriteMaskedLine(fd, m.lines[slot]);
  }
  ok = ok && WriteAllTo(fd, line, size) && WriteAllTo(fd, "\n", 1);
  if (!ok) {
    AbandonTemp(fd, tmp);
    return;
  }
  CommitTemp(fd, tmp, g_last_log_path, kLogFileMode);
}

void ResetConsoleWindow() {
  auto& m = TheMemo();
  for (auto& l : m.lines) l.clear();
  m.first = 0;
  m.count = 0;
}

}  // namespace vrl
