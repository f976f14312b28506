#include "common/text_lines.h"

#include <gtest/gtest.h>

#include "common/file_paths.h"
#include "common/ini_file.h"
#include "tests/common/test_dir.h"

namespace {

using vrl::LineEnds;
using Lines = std::vector<std::string>;

const std::string kMark = "\xEF\xBB\xBF";

TEST(TextLines, ByteOrderMarkAndLineEnds) {
  const struct {
    const char* what;
    std::string text;
    Lines lf;        // lines ended by LF (CR LF)
    Lines cr_or_lf;  // lines ended by CR LF, LF or CR
  } cases[] = {
      {"no mark", "[video]\r\nr_mode=2\n", {"[video]", "r_mode=2"}, {"[video]", "r_mode=2"}},
      {"mark before the first line", kMark + "[video]\r\nr_mode=2\n", {"[video]", "r_mode=2"}, {"[video]", "r_mode=2"}},
      {"only the mark", kMark, {}, {}},
      {"the mark and a line break", kMark + "\r\n", {""}, {""}},
      {"a mark inside a line is text", "a" + kMark + "b\n", {"a" + kMark + "b"}, {"a" + kMark + "b"}},
      {"a mark starting the second line is text", "a\n" + kMark + "b", {"a", kMark + "b"}, {"a", kMark + "b"}},
      {"two marks: a file saved with its mark again", kMark + kMark + "a", {"a"}, {"a"}},
      {"three marks", kMark + kMark + kMark + "a\n", {"a"}, {"a"}},
      {"part of a mark is text",
       "\xEF\xBB"
       "a",
       {"\xEF\xBB"
        "a"},
       {"\xEF\xBB"
        "a"}},
      {"empty", "", {}, {}},
      {"no final line break", "a\nb", {"a", "b"}, {"a", "b"}},
      {"empty lines kept", "\n\na\n", {"", "", "a"}, {"", "", "a"}},
      {"a lone CR", "a\rb\r\n", {"a\rb"}, {"a", "b"}},
      {"CR CR LF", "a\r\r\n", {"a\r"}, {"a", ""}},
      {"FF FE before 8-bit lines: text",
       "\xFF\xFE// c\r\nname A\r\n",
       {"\xFF\xFE// c", "name A"},
       {"\xFF\xFE// c", "name A"}},
      {"a UTF-8 mark, then FF FE: the mark taken once",
       kMark + "\xFF\xFE" + "a\r\nb",
       {"\xFF\xFE"
        "a",
        "b"},
       {"\xFF\xFE"
        "a",
        "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vrl::SplitTextLines(c.text), c.lf);
    EXPECT_EQ(vrl::SplitTextLines(c.text, LineEnds::kCrOrLf), c.cr_or_lf);
    // Decoded first, the same lines: the decoded text is not decoded again.
    const vrl::DecodedText decoded = vrl::DecodeTextFile(c.text);
    EXPECT_EQ(vrl::SplitTextLines(decoded), c.lf);
    EXPECT_EQ(vrl::SplitTextLines(decoded, LineEnds::kCrOrLf), c.cr_or_lf);
  }
}

// The settings file that the game, the settings program and the chat
// program share: a marked first section is found, and a key written back
// keeps the file's one mark and its first section (a file saved with its
// mark twice is written with one).
TEST(TextLines, IniFileReadsAndKeepsTheMark) {
  const struct {
    const char* what;
    std::string text;
    std::string mode;   // [video] r_mode as read
    std::string saved;  // the file after soundtype=1 is written
  } cases[] = {
      {"no mark", "[video]\r\nr_mode=2\r\n", "2", "[video]\r\nr_mode=2\r\n\r\n[sound]\r\nsoundtype=1\r\n"},
      {"mark", kMark + "[video]\r\nr_mode=2\r\n", "2", kMark + "[video]\r\nr_mode=2\r\n\r\n[sound]\r\nsoundtype=1\r\n"},
      {"only the mark", kMark, "", kMark + "[sound]\r\nsoundtype=1\r\n"},
      {"two marks", kMark + kMark + "[video]\r\nr_mode=2\r\n", "2",
       kMark + "[video]\r\nr_mode=2\r\n\r\n[sound]\r\nsoundtype=1\r\n"},
      {"a mark inside is text", "[x]\r\n" + kMark + "[video]\r\nr_mode=2\r\n", "",
       "[x]\r\n" + kMark + "[video]\r\nr_mode=2\r\n\r\n[sound]\r\nsoundtype=1\r\n"},
  };
  vrltest::TempDir dir;
  const std::string path = dir / "vrlsetup.ini";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vrl::WriteWholeFile(path, c.text));
    vrl::IniFile ini(path);
    EXPECT_EQ(ini.ReadString("video", "r_mode", ""), c.mode);
    ini.WriteInteger("sound", "soundtype", 1);
    ASSERT_TRUE(ini.Save());
    std::string saved;
    ASSERT_TRUE(vrl::ReadWholeFile(path, saved));
    EXPECT_EQ(saved, c.saved);
    // Read and written again: still one mark.
    vrl::IniFile again(path);
    ASSERT_TRUE(again.Save());
    ASSERT_TRUE(vrl::ReadWholeFile(path, saved));
    EXPECT_EQ(saved, c.saved);
  }
  // A file read without a mark after one with: the mark is not carried over.
  vrl::IniFile ini;
  ini.LoadFromText(kMark + "[a]\n");
  ini.LoadFromText("[a]\n");
  EXPECT_EQ(ini.ToText(), "[a]\r\n");
}

}  // namespace
