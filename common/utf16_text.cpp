#include "common/utf16_text.h"

namespace vrl {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
// A byte of ASCII text: a printable character, a tab or a line break.
bool AsciiText(char c) { return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7F); }

// Whether 8-bit text after UTF-16 text is sections appended to it: it
// starts a line (`at_line_start`, or with a line break of its own), its
// first line that is not blank is a section header ("[name]"), and it ends
// with a line break. Its bytes hold no zero.
bool AppendedSections(std::string_view tail, bool at_line_start) {
  if (tail.empty() || tail.back() != '\n' || tail.find('\0') != std::string_view::npos) return false;
  if (!at_line_start && tail.front() != '\r' && tail.front() != '\n') return false;
  for (size_t at = 0; at < tail.size();) {
    const size_t end = tail.find('\n', at);
    std::string_view line = tail.substr(at, end - at);
    while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && Blank(line.back())) line.remove_suffix(1);
    if (!line.empty()) return line.front() == '[' && line.find(']') != std::string_view::npos;
    at = end + 1;
  }
  return false;
}

}  // namespace

size_t Utf16TextSize(std::string_view body, bool big_endian) {
  bool zero = false, text_pair = false;
  for (size_t i = 0; i < body.size() && !zero; ++i) {
    zero = body[i] == 0;
    text_pair = text_pair || (i > 0 && AsciiText(body[i - 1]) && AsciiText(body[i]));
  }
  if (!zero) return text_pair ? 0 : body.size();
  size_t after_zero = 0;          // bytes up to the last unit with a zero byte
  bool after_line_break = false;  // that unit is U+000A
  for (size_t i = 0; i + 1 < body.size(); i += 2) {
    const auto first = static_cast<unsigned char>(body[i]), second = static_cast<unsigned char>(body[i + 1]);
    if (first != 0 && second != 0) continue;
    after_zero = i + 2;
    after_line_break = (big_endian ? second : first) == '\n' && (big_endian ? first : second) == 0;
  }
  return AppendedSections(body.substr(after_zero), after_line_break) ? after_zero : body.size();
}

}  // namespace vrl
