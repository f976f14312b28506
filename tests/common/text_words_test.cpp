/*
 * Checks the word, field and number text helpers against literal inputs, mostly at the edges:
 * doubled spaces, indexes out of range and empty text.
 */
#include "common/text_words.h"

#include <gtest/gtest.h>

using namespace vrl;

// Each space ends a word, so "a  b" has an empty word at 1 and "b" at 2; index -5 gives the first
// word.
TEST(TextWords, GetNthWord) {
  struct {
    const char* text;
    int n;
    const char* want;
  } cases[] = {
      {"one two three", 0, "one"},
      {"one two three", 1, "two"},
      {"one two three", 2, "three"},
      {"one two three", 3, ""},
      {"one", 1, ""},
      {"one", -5, "one"},
      {"a  b", 1, ""},
      {"a  b", 2, "b"},
      {"", 0, ""},
      {" lead", 0, ""},
      {" lead", 1, "lead"},
  };
  for (auto& c : cases) EXPECT_EQ(GetNthWord(c.text, c.n), c.want) << c.text << " " << c.n;
}

TEST(TextWords, GetWordsFrom) {
  EXPECT_EQ(GetWordsFrom("one two three", 0), "one two three");
  EXPECT_EQ(GetWordsFrom("one two three", 1), "two three");
  EXPECT_EQ(GetWordsFrom("one two three", 2), "three");
  EXPECT_EQ(GetWordsFrom("one two three", 3), "");
  EXPECT_EQ(GetWordsFrom("one", 1), "");
  EXPECT_EQ(GetWordsFrom("a  b", 2), "b");
}

TEST(TextWords, GetNulField) {
  // The length 3 keeps the bytes after the zero; without it the string would end at "a".
  std::string t("a\0b", 3);
  EXPECT_EQ(GetNulField(t, 0), "a");
  EXPECT_EQ(GetNulField(t, 1), "b");
  EXPECT_EQ(GetNulField(t, 2), "");
  EXPECT_EQ(GetNulField("whole", 0), "whole");
  EXPECT_EQ(GetNulField(std::string("x\0", 2), 1), "");
}

TEST(TextWords, CleanNumberText) {
  EXPECT_EQ(CleanNumberText("1,5"), "1.5");
  EXPECT_EQ(CleanNumberText("12ab3"), "123");
  // Empty text gives "0", but text left with nothing after cleaning, like "abc", gives "".
  EXPECT_EQ(CleanNumberText(""), "0");
  EXPECT_EQ(CleanNumberText("abc"), "");
  EXPECT_EQ(CleanNumberText("-4.2"), "4.2");
}

// The first empty word ends the result, so a leading space leaves nothing; a tab does not separate
// words.
TEST(TextWords, WordsUntilEmpty) {
  const struct {
    const char* text;
    const char* words;
  } cases[] = {{"", ""},        {"a", "a"}, {"a b c", "a b c"},    {"a  b", "a"},
               {"a b ", "a b"}, {" a", ""}, {"ab\tc d", "ab\tc d"}};
  for (const auto& c : cases) EXPECT_EQ(vrl::WordsUntilEmpty(c.text), c.words) << c.text;
}
