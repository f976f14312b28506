// The console's word list against the real program: the words the layers
// above the console register once the program is put together are exactly
// the ones the console names in advance, and the command list holds every
// registered word and variable but no authorization word.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/console/console_exec.h"
#include "game/console/console_reset.h"
#include "game/console/console_vars.h"
#include "game/frame/frame_reset.h"
#include "game/sound/sound_reset.h"
#include "game/wiring/install_game.h"
#include "game/world/match/world_reset.h"
#include "game/world/state/game_vars.h"

namespace vrl {
namespace {

using Words = std::set<std::string>;

Words Registered() {
  const std::vector<std::string> words = RegisteredConsoleWords();
  return Words(words.begin(), words.end());
}

Words ListedWords() {
  Words out;
  const std::string list = BuildCommandList();
  size_t at = 0;
  while (at < list.size()) {
    const size_t end = list.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "the list ends without a line end";
    if (end == std::string::npos) break;
    EXPECT_TRUE(out.insert(list.substr(at, end - at)).second) << list.substr(at, end - at) << " listed twice";
    at = end + 2;
  }
  return out;
}

class ConsoleWordList : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    ResetSound();
    ResetFrame();
    ResetConsole();
    ClearConsoleCommands();
    RegisterAllConsoleWords();
    own_ = Registered();
    ClearConsoleCommands();
    InstallGame();
    all_ = Registered();
  }
  void TearDown() override {
    Vars().cl_botauthword = "qzv";
    Vars().cl_botdllword = "plintober";
  }
  Words own_, all_;
};

TEST_F(ConsoleWordList, WordsNamedInAdvanceAreExactlyThoseOfTheLayersAbove) {
  ASSERT_FALSE(own_.empty());
  const Words later(WordsRegisteredAbove().begin(), WordsRegisteredAbove().end());
  EXPECT_EQ(later.size(), WordsRegisteredAbove().size()) << "a word named twice";
  // A word the console registers itself needs no naming in advance.
  for (const std::string& w : later) EXPECT_EQ(own_.count(w), 0u) << w << " is the console's own word";
  // Every word the program registers is the console's or named in advance,
  // and every word named in advance is registered by some layer.
  Words expected = own_;
  expected.insert(later.begin(), later.end());
  for (const std::string& w : all_) EXPECT_EQ(expected.count(w), 1u) << w << " registered but not named";
  for (const std::string& w : expected) EXPECT_EQ(all_.count(w), 1u) << w << " named but registered by no layer";
}

TEST_F(ConsoleWordList, TheCommandListIsTheRegisteredWordsAndVariablesLessTheSecretWords) {
  Words expected = all_;
  for (const VarRow& row : VarTable()) expected.insert(row.name);
  expected.erase("qzv");
  expected.erase("plintober");
  EXPECT_EQ(ListedWords(), expected);

  // An authorization word is left out even where it is also a command's or
  // a variable's name, in any case.
  struct Case {
    const char* auth;
    const char* dll;
    const char* hidden;
  };
  const Case cases[] = {{"Echo", "plintober", "echo"}, {"qzv", "fraglimit", "fraglimit"}, {"qzv", "DEMO", "demo"}};
  for (const Case& c : cases) {
    Vars().cl_botauthword = c.auth;
    Vars().cl_botdllword = c.dll;
    Words less = expected;
    less.erase(c.hidden);
    EXPECT_EQ(ListedWords(), less) << c.hidden;
  }
}

}  // namespace
}  // namespace vrl
