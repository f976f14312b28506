#include "common/text_lines.h"

namespace vrl {

bool StartsWithByteOrderMark(std::string_view text) { return text.substr(0, kByteOrderMark.size()) == kByteOrderMark; }

std::string_view SkipByteOrderMark(std::string_view text) {
  return StartsWithByteOrderMark(text) ? text.substr(kByteOrderMark.size()) : text;
}

TextLines::TextLines(std::string_view text, LineEnds ends) : ends_(ends) {
  if (IsUtf16(DetectFileEncoding(text))) {
    decoded_ = DecodeTextFile(text).text;
    rest_ = decoded_;
  } else {
    rest_ = SkipByteOrderMark(text);
  }
}

bool TextLines::Next(std::string_view& line) {
  if (rest_.empty()) return false;
  const size_t end = rest_.find_first_of(ends_ == LineEnds::kLf ? std::string_view("\n") : std::string_view("\r\n"));
  if (end == std::string_view::npos) {
    line = rest_;
    rest_ = {};
  } else {
    line = rest_.substr(0, end);
    size_t next = end + 1;
    if (rest_[end] == '\r' && next < rest_.size() && rest_[next] == '\n') ++next;
    rest_.remove_prefix(next);
  }
  if (ends_ == LineEnds::kLf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

std::vector<std::string> SplitTextLines(std::string_view text, LineEnds ends) {
  std::vector<std::string> lines;
  TextLines walk(text, ends);
  for (std::string_view line; walk.Next(line);) lines.emplace_back(line);
  return lines;
}

}  // namespace vrl
