// The player name and model settings written by writeconfig and run again
// as the configuration file runs at the next start.
#include <algorithm>
#include <string>
#include <vector>

#include "game/console/config_files.h"
#include "tests/sound/commands_fixture.h"

namespace vrltest {
namespace {

// writeconfig saves the settings as console lines that set them again.
TEST_F(CommandsTest, NameAndModelSurviveWriteconfig) {
  AddPlayer(0, 0, 1);
  AddPlayer(1, 0, 2);
  Run("model Visor+Red");
  Run("p2model sarge+blue");
  Run("name Big Bad Wolf");
  Run("p2name Second");
  const std::vector<std::string> lines = vrl::BuildConfigLines("vrlconfig");
  std::vector<std::string> ours;
  for (const std::string& line : lines) {
    const std::string word = vrl::GetNthWord(line, 0);
    if (word == "model" || word == "p2model" || word == "name" || word == "p2name") ours.push_back(line);
  }
  ASSERT_EQ(ours.size(), 4u);
  EXPECT_NE(std::find(ours.begin(), ours.end(), "model visor+red"), ours.end());
  EXPECT_NE(std::find(ours.begin(), ours.end(), "name Big Bad Wolf"), ours.end());
  // Run again as the configuration file runs at the next start.
  vrl::Vars() = vrl::GameVars{};
  g_host.started = false;
  for (const std::string& line : ours) Run(line);
  EXPECT_EQ(vrl::Vars().model.Str(), "visor+red");
  EXPECT_EQ(vrl::Vars().p2model.Str(), "sarge+blue");
  EXPECT_EQ(vrl::Vars().name.Str(), "Big Bad Wolf");
  EXPECT_EQ(vrl::Vars().p2name.Str(), "Second");
}

}  // namespace
}  // namespace vrltest
