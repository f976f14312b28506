// Lines of text settings in a written configuration file. Their commands
// read the raw line after the word and its blank, cut to a length, and
// take it only when the line's first argument, double quotes removed, is
// not empty. A written line must read back as the same value.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vrl {

// Whether running `line` ("word value") sets exactly `value` in a command
// that keeps the first `keep` characters.
bool ReadsBackAs(std::string_view line, std::string_view value, size_t keep);

// The line for a text setting, or nothing when no line reads back as its
// value. A value at the cut length that reads as empty (all double quotes,
// which the first argument drops) is written with one more character,
// which reading cuts off again.
std::optional<std::string> TextSettingLine(std::string_view word, std::string_view value, size_t keep);

}  // namespace vrl
