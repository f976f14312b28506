#include "game/world/ports/console_print.h"

#include <array>

#include "game/protocol/sounds.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

// Ring buffer of the newest lines; head is the slot of the newest line.
struct History {
  std::array<std::string, kConsoleHistoryMax> lines;
  size_t head = 0;
  size_t count = 0;
  uint64_t printed = 0;
};

History& Hist() {
  static History h;
  return h;
}

}  // namespace

ConsolePrintState& PrintState() {
  static ConsolePrintState s;
  return s;
}

std::string StripColorCodes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool after_caret = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (after_caret && c != '^') {
      after_caret = false;  // the code character
      continue;
    }
    if (!after_caret && c == '^' && i + 1 < text.size()) {
      after_caret = true;
      continue;
    }
    out.push_back(c);  // a caret met after a caret keeps the code pending
  }
  return out;
}

namespace {
bool WordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether what follows the password command's word is "unset" (blanks,
// tabs and closing quotes around it): no password, nothing to hide.
bool ClearsThePassword(const char* rest, size_t size) {
  size_t from = 0, to = size;
  while (from < to && (rest[from] == ' ' || rest[from] == '\t')) ++from;
  while (to > from && (rest[to - 1] == ' ' || rest[to - 1] == '\t' || rest[to - 1] == '"')) --to;
  static constexpr char kUnset[] = "unset";
  if (to - from != sizeof(kUnset) - 1) return false;
  for (size_t k = 0; k < to - from; ++k)
    if (Lower(rest[from + k]) != kUnset[k]) return false;
  return true;
}
}  // namespace

void MaskSecretsInPlace(char* text, size_t size) {
  // After the password command's word, wherever it stands (a line that
  // starts with blanks, a bind or alias that holds it), the rest is the
  // password or something that holds it.
  static constexpr char kWord[] = "rconpassword";
  constexpr size_t kWordSize = sizeof(kWord) - 1;
  for (size_t i = 0; i + kWordSize < size; ++i) {
    if (i > 0 && WordCharacter(text[i - 1])) continue;
    size_t k = 0;
    while (k < kWordSize && Lower(text[i + k]) == kWord[k]) ++k;
    if (k < kWordSize) continue;
    const char after = text[i + kWordSize];
    if (after != ' ' && after != '\t') continue;
    if (ClearsThePassword(text + i + kWordSize, size - i - kWordSize)) continue;
    for (size_t j = i + kWordSize + 1; j < size; ++j) text[j] = '*';
    break;
  }
  // The password itself, wherever it shows, in any case (the console
  // echoes a typed line in lower case).
  const std::string& password = Vars().rconpassword;
  const size_t n = password.size();
  if (n == 0 || n > size) return;
  const char* p = password.data();
  for (size_t i = 0; i + n <= size;) {
    size_t k = 0;
    while (k < n && Lower(text[i + k]) == Lower(p[k])) ++k;
    if (k < n) {
      ++i;
      continue;
    }
    for (k = 0; k < n; ++k) text[i + k] = '*';
    i += n;
  }
}

std::string MaskSecrets(std::string_view text) {
  std::string out(text);
  MaskSecretsInPlace(out.data(), out.size());
  return out;
}

void ConsolePrint(std::string_view raw) {
  auto& st = PrintState();
  if (raw.empty() || st.quiet_output == 1) return;
  // Nothing below (the message lines, the plug-in, the console window and
  // its log, the history) ever carries the password.
  const std::string masked = MaskSecrets(raw);
  const std::string_view text = masked;

  // On-screen message lines.
  const int32_t t = Vars().messagetime;
  int slot = -1;
  for (int i = 0; i < kMessageLineCount; ++i) {
    if (st.message_lines[i].time == 0) {
      slot = i;
      break;
    }
  }
  if (slot < 0) {
    for (int i = 0; i + 1 < kMessageLineCount; ++i) st.message_lines[i] = std::move(st.message_lines[i + 1]);
    slot = kMessageLineCount - 1;
  }
  st.message_lines[slot].text.assign(text);
  st.message_lines[slot].time = t;

  // Bot plug-in.
  if (BotDllActive()) BotPort().ConsoleMessage(std::string(text.substr(0, 255)));

  // Console window.
  ConsoleWindowLine("console: " + StripColorCodes(text));

  // History.
  auto& h = Hist();
  h.head = (h.head + 1) % kConsoleHistoryMax;
  h.lines[h.head].assign(text);
  if (h.count < kConsoleHistoryMax) ++h.count;
  ++h.printed;
}

size_t ConsoleHistorySize() { return Hist().count; }

const std::string& ConsoleHistoryLine(size_t index) {
  static const std::string empty;
  auto& h = Hist();
  if (index >= h.count) return empty;
  return h.lines[(h.head + kConsoleHistoryMax - index) % kConsoleHistoryMax];
}

uint64_t ConsoleLinesPrinted() { return Hist().printed; }

void ClearConsoleHistory() {
  auto& h = Hist();
  for (size_t i = 0; i < h.count; ++i) h.lines[(h.head + kConsoleHistoryMax - i) % kConsoleHistoryMax].clear();
  h.count = 0;
}

void MessageLinesTick(MessageLineDraw draw, void* context) {
  auto& ml = PrintState().message_lines;
  for (int i = kMessageLineCount - 1; i >= 0; --i) {
    if (ml[i].time <= 0) continue;
    if (ml[i].time > 1 && draw) draw(i, ml[i].text, context);
    --ml[i].time;
    if (ml[i].time == 0 && i + 1 < kMessageLineCount && ml[i + 1].time > 0) {
      ml[i].text = ml[i + 1].text;
      ml[i].time = ml[i + 1].time;
      ml[i + 1].time = 1;
    }
  }
}

void ClearMessageLineTimes() {
  for (auto& m : PrintState().message_lines) m.time = 0;
}

void ConsoleWindowLine(const std::string& line) { WorldToFrame().ConsoleWindowLine(line); }

void ShowMessageBox(std::string_view title, std::string_view line1, std::string_view line2) {
  auto& st = PrintState();
  st.message_box_title.assign(title.substr(0, 255));
  st.message_box_line1.assign(line1.substr(0, 255));
  st.message_box_line2.assign(line2.substr(0, 255));
  st.message_box_shown = 1;
  st.input_guard_frames = 15;
  WorldToMenu().ShowMessageBox();
}

void PlayErrorSound() { PlaySoundAt(SND_ERROR, 0, 0); }

void ResetConsolePrint() {
  PrintState() = ConsolePrintState{};
  ClearConsoleHistory();
  Hist().printed = 0;
  Hist().head = 0;
}

}  // namespace vrl
