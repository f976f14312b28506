// Word helpers of console lines and server list rows. Words are separated by
// single blanks: two blanks in a row enclose an empty word.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vrl {
std::string GetNthWord(std::string_view text, int32_t n);
std::string GetWordsFrom(std::string_view text, int n);
std::string GetNulField(std::string_view text, int n);
std::string CleanNumberText(std::string_view text);
// ASCII lower/upper case, as the console compares words.
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
}  // namespace vrl
