// Word helpers of console lines and server list rows. Words are separated by
// single blanks: two blanks in a row enclose an empty word.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vrl {
// Every console line, wherever it comes from (typed, standard input,
// configuration files, binds, the network), is cut to this many bytes.
constexpr size_t kMaxConsoleLine = 4096;

std::string GetNthWord(std::string_view text, int32_t n);
std::string GetWordsFrom(std::string_view text, int n);
// Words 0, 1, 2 ... of the text joined by single blanks, up to the first
// empty word (two blanks in a row, or a blank at the end, end the words).
// One pass over the text.
std::string_view WordsUntilEmpty(std::string_view text);
std::string GetNulField(std::string_view text, int n);
std::string CleanNumberText(std::string_view text);
// ASCII lower/upper case, as the console compares words.
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
}  // namespace vrl
