/*
 * Turns typed text into a bounded number by trimming spaces, parsing the rest whole and only then
 * checking the range.
 */
#include "editor/property_input.h"

#include <charconv>
#include <cstdint>

namespace vrl::editor {

TypedValue ReadTypedValue(const std::string& text, int lo, int hi) {
  TypedValue out;
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  int64_t number = 0;
  bool whole = first != std::string::npos;
  if (whole) {
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars accepts a minus but no plus, so one plus is skipped; "+-5" keeps its plus and is
    // refused.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
    const auto [stop, ec] = std::from_chars(begin, end, number);
    // Stopping short of the end refuses "12a" and "1.5".
    whole = ec == std::errc() && stop == end && begin != end;
  }
  if (!whole) {
    out.message = "invalid value \"" + text + "\"";
    return out;
  }
  if (number < lo || number > hi) {
    out.message = "out of range \"" + text + "\"";
    return out;
  }
  out.ok = true;
  out.value = static_cast<int>(number);
  return out;
}

std::string PropertyBoxTitle(const std::string& row_name) { return "edit object property \"" + row_name + "\""; }

}  // namespace vrl::editor
