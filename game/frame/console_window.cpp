#include "game/frame/console_window.h"

#include <array>
#include <cstdio>

#include "common/file_paths.h"
#include "game/world/console_print.h"
#include "game/world/game_vars.h"
#include "game/world/world_services.h"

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
  std::string clean = CleanLine(line);
  std::fwrite(clean.data(), 1, clean.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);

  auto& m = TheMemo();
  if (m.count < kConsoleWindowMemoMax) {
    m.lines[(m.first + m.count) % kConsoleWindowMemoMax] = std::move(clean);
    ++m.count;
  } else {
    m.lines[m.first] = std::move(clean);  // the oldest line gives way
    m.first = (m.first + 1) % kConsoleWindowMemoMax;
  }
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
    text += ConsoleWindowLineAt(i);
    text += '\n';
  }
  const auto path = ResolveName(dir, "LOG.txt", /*must_exist=*/false);
  if (!path || !WriteWholeFile(*path, text)) {
    ConsolePrint("cannot save log.txt.");
    return false;
  }
  return true;
}

void ResetConsoleWindow() {
  auto& m = TheMemo();
  for (auto& l : m.lines) l.clear();
  m.first = 0;
  m.count = 0;
}

}  // namespace vrl
