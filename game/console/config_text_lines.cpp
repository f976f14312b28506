#include "game/console/config_text_lines.h"

#include "common/text_words.h"

namespace vrl {

bool ReadsBackAs(std::string_view line, std::string_view value, size_t keep) {
  // A file line ends at CR or LF, and every console line is cut.
  if (line.size() > kMaxConsoleLine || line.find_first_of("\r\n") != std::string_view::npos) return false;
  std::string work;
  for (char c : line)
    if (c != '"') work.push_back(c);
  if (GetNthWord(work, 1).empty()) return false;  // the command would print, not set
  const std::string read = GetWordsFrom(line, 1);
  return std::string_view(read).substr(0, keep) == value;
}

std::optional<std::string> TextSettingLine(std::string_view word, std::string_view value, size_t keep) {
  std::string line = std::string(word) + " " + std::string(value);
  if (ReadsBackAs(line, value, keep)) return line;
  if (value.size() == keep) {
    line.push_back('.');
    if (ReadsBackAs(line, value, keep)) return line;
  }
  return std::nullopt;
}

}  // namespace vrl
