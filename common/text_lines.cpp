/*
 * Hands out lines as views by shrinking `rest_` from the front, over either the walker's own
 * decoded copy or the caller's decoded text, and builds the full lists by running that same walk.
 */
#include "common/text_lines.h"

namespace vrl {

TextLines::TextLines(std::string_view bytes, LineEnds ends) : decoded_(DecodeTextFile(bytes).text), ends_(ends) {
  rest_ = decoded_;
}

TextLines::TextLines(const DecodedText& decoded, LineEnds ends) : rest_(decoded.text), ends_(ends) {}

bool TextLines::Next(std::string_view& line) {
  if (rest_.empty()) return false;
  const size_t end = rest_.find_first_of(ends_ == LineEnds::kLf ? std::string_view("\n") : std::string_view("\r\n"));
  if (end == std::string_view::npos) {
    line = rest_;
    rest_ = {};
  } else {
    line = rest_.substr(0, end);
    size_t next = end + 1;
    // CR LF is one break: in "a\r\nb" the cut at 1 moves on to 3, or an empty line would appear
    // between.
    if (rest_[end] == '\r' && next < rest_.size() && rest_[next] == '\n') ++next;
    rest_.remove_prefix(next);
  }
  // Only one CR goes, also from a last line without LF.
  if (ends_ == LineEnds::kLf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

namespace {

std::vector<std::string> AllLines(TextLines& walk) {
  std::vector<std::string> lines;
  // Copied, as views into a walker's own text would die with it.
  for (std::string_view line; walk.Next(line);) lines.emplace_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view bytes, LineEnds ends) {
  TextLines walk(bytes, ends);
  return AllLines(walk);
}

std::vector<std::string> SplitTextLines(const DecodedText& decoded, LineEnds ends) {
  TextLines walk(decoded, ends);
  return AllLines(walk);
}

}  // namespace vrl
