/*
 * Cuts words and NUL-separated fields out of text by counting separators in one forward scan, with
 * an empty string for a word or field that is not there, and tidies number text and folds ASCII
 * case; no function keeps state.
 */
#include "common/text_words.h"

namespace vrl {

std::string GetNthWord(std::string_view text, int32_t n) {
  if (text.empty()) return {};
  size_t start = 0;
  if (n > 0) {
    int32_t blanks = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
      if (text[i] == ' ' && ++blanks == n) break;
    }
    if (blanks < n) return {};
    // In "a b" word 1 starts at 2; after a final blank `start` equals the size, which `find` and
    // `substr` accept, giving an empty word.
    start = i + 1;
  }
  size_t end = text.find(' ', start);
  if (end == std::string_view::npos) end = text.size();
  return std::string(text.substr(start, end - start));
}

std::string_view WordsUntilEmpty(std::string_view text) {
  // In "a b  c" the blank at 3 has another after it, so "a b" is returned; a leading blank gives
  // an empty result.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == ' ' && (i == 0 || i + 1 == text.size() || text[i + 1] == ' ')) return text.substr(0, i);
  return text;
}

std::string GetWordsFrom(std::string_view text, int n) {
  // The text counts as surrounded by blanks; the leading one is separator 0.
  if (n <= 0) return std::string(text);
  int seps = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' && ++seps == n) return std::string(text.substr(i + 1));
  }
  return {};
}

std::string GetNulField(std::string_view text, int n) {
  if (n < 0) return {};
  size_t start = 0;
  // A missing field and an empty one look alike to the caller.
  for (int k = 0; k < n; ++k) {
    size_t z = text.find('\0', start);
    if (z == std::string_view::npos) return {};
    start = z + 1;
  }
  size_t end = text.find('\0', start);
  if (end == std::string_view::npos) end = text.size();
  return std::string(text.substr(start, end - start));
}

std::string CleanNumberText(std::string_view text) {
  // Only empty input becomes "0"; "1,5 m" becomes "1.5", and text with no digit, point or comma
  // becomes empty.
  if (text.empty()) return "0";
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out.push_back(c);
    else if (c == '.' || c == ',') out.push_back('.');
  }
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  // Equal sizes keep `b[i]` in range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace vrl
