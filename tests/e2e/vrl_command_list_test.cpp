// The command list of the running game: the file the base data builder
// wrote (system/contab.dat) is what "cmdlist" prints between its two
// separator lines, in sorted order; Tab in the console completes a word
// that a layer above the console registers; and the game never writes the
// file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "typed_script.h"

namespace {

using vrltest::ProgramRun;

// The file's words: its lines without CR LF, empty lines left out.
std::vector<std::string> FileWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; std::getline(in, w);) {
    if (!w.empty() && w.back() == '\r') w.pop_back();
    if (!w.empty()) words.push_back(w);
  }
  return words;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// The lines between the first two separator lines after the echo of
// "cmdlist", without the "console: " of the standard output.
std::vector<std::string> PrintedList(const ProgramRun& r, bool& closed) {
  const std::vector<std::string> lines = r.Lines();
  const std::string sep = "console: ------------------";
  std::vector<std::string> out;
  closed = false;
  auto it = std::find(lines.begin(), lines.end(), "console: cmdlist");
  if (it == lines.end() || ++it == lines.end() || *it != sep) return out;
  for (++it; it != lines.end(); ++it) {
    if (*it == sep) {
      closed = true;
      break;
    }
    out.push_back(it->rfind("console: ", 0) == 0 ? it->substr(9) : *it);
  }
  return out;
}

TEST(VrlCommandList, CmdlistPrintsTheFileAndTabCompletesAWordFromAbove) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const std::string contab = home + "/system/contab.dat";
  const std::string before = vrltest::ReadFile(contab);
  std::vector<std::string> words = FileWords(before);
  // Words of every layer are in the file: the console's, the network's,
  // the demos', the plug-in host's and the menus', and a variable.
  for (const char* w : {"cmdlist", "kickplayer", "record", "bot25mode", "mo", "fraglimit"})
    EXPECT_NE(std::find(words.begin(), words.end(), w), words.end()) << w;

  // The plug-in host's word, completed from its first letters and run.
  vrltest::TypedScript s;
  s.Key(30, "console", 1);
  s.Line(33, "text bot25");
  s.Key(36, "tab", 1);
  s.Key(40, "enter", 1);
  s.Key(44, "console", 1);
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"}, vrltest::FixedClockEnv(s.Write(dir), 80), "cmdlist\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;

  bool closed = false;
  const std::vector<std::string> printed = PrintedList(r, closed);
  EXPECT_TRUE(closed) << r.out;
  std::sort(words.begin(), words.end(), LessNoCase);
  EXPECT_EQ(printed, words);

  EXPECT_TRUE(r.Has("console: bot25mode ")) << r.out;
  EXPECT_TRUE(r.Has("console: bot.dll 25fps mode")) << r.out;
  // Read, never written.
  EXPECT_EQ(vrltest::ReadFile(contab), before);
}

}  // namespace
