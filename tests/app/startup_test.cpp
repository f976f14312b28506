// The command line of the game program.
#include "game/app/startup.h"

#include <filesystem>

#include "game/frame/setup_ini.h"
#include "tests/common/test_dir.h"
#include "tests/frame/frame_fixture.h"

namespace {

using namespace vrl;

class CommandLine : public vrltest::FrameTest {
 protected:
  void Parse(std::vector<std::string> params) {
    Frame().Params = std::move(params);
    ParseCommandLine();
  }
};

TEST_F(CommandLine, ValueSwitchesTakeTheNextParameter) {
  Parse({"+MAP", " dm1 ", "+exec", "my", "+dll", "b.so", "+connect", "10.0.0.2", "+dontsavecfg"});
  auto& f = Frame();
  EXPECT_EQ(f.StartMap, "dm1");
  EXPECT_EQ(f.StartExec, "my");
  EXPECT_EQ(f.BotDllName, "b.so");
  EXPECT_EQ(f.StartConnect, "10.0.0.2");
  EXPECT_EQ(f.DontSaveConfig, 1);
}

TEST_F(CommandLine, MapClearsTheDemoOnlyWhenItComesLater) {
  Parse({"+map", "a", "+demo", "b"});
  EXPECT_EQ(Frame().StartMap, "a");
  EXPECT_EQ(Frame().StartDemo, "b");
  ResetFrameState();
  Parse({"+demo", "b", "+map", "a"});
  EXPECT_EQ(Frame().StartMap, "a");
  EXPECT_EQ(Frame().StartDemo, "");
}

TEST_F(CommandLine, ValueSwitchAsLastParameterDoesNothing) {
  Parse({"+exec", "x", "+map"});
  EXPECT_EQ(Frame().StartMap, "");
  EXPECT_EQ(Frame().StartExec, "x");
}

TEST_F(CommandLine, SkippedValueIsNotReadAsASwitch) {
  Parse({"+exec", "+dontsavecfg"});
  EXPECT_EQ(Frame().StartExec, "+dontsavecfg");
  EXPECT_EQ(Frame().DontSaveConfig, 0);
}

TEST_F(CommandLine, LobbySwitch) {
  Parse({"+demo", "d", "+ORBANA"});
  EXPECT_EQ(Frame().StartInLobby, 1);
  EXPECT_EQ(Frame().LobbyState, 1);
  EXPECT_EQ(Frame().StartDemo, "");
}

TEST_F(CommandLine, GameDirectoryMustExistBesideTheProgram) {
  vrltest::TempDir dir;
  std::filesystem::create_directory(dir / "mymod");
  std::filesystem::create_directory(dir / "BaseVrl");
  Frame().ProgramDir = dir.Path();
  Parse({"+game", "missing", "+map", "m"});
  EXPECT_EQ(Frame().GameDirName, "");
  EXPECT_EQ(LastPrinted(), "^1Error: GameDir not found: missing");
  EXPECT_EQ(Frame().StartMap, "m");  // only the entry after +game is skipped

  Parse({"+game", "BaseVrl"});
  EXPECT_EQ(Frame().GameDirName, "");
  EXPECT_EQ(LastPrinted(), "^1Error: GameDir not found: BaseVrl");

  Parse({"+game", "../mymod"});
  EXPECT_EQ(Frame().GameDirName, "");

  Parse({"+game", "mymod"});
  EXPECT_EQ(Frame().GameDirName, "mymod");
  EXPECT_EQ(Frame().GameDir, dir / "mymod");
  EXPECT_EQ(LastPrinted(), "GameDir: mymod");
}

TEST_F(CommandLine, FlagsCompareTheParameterAsGiven) {
  Frame().Params = {"+nosound", "+NOGAMMA", "gowindow"};
  EXPECT_TRUE(HasSwitch("+nosound"));
  EXPECT_TRUE(HasSwitch("+NoSound"));   // the switch is lower-cased
  EXPECT_FALSE(HasSwitch("+nogamma"));  // the parameter is not
  EXPECT_TRUE(HasSwitch("gowindow"));
  EXPECT_FALSE(HasSwitch("+gowindow"));
}

TEST_F(CommandLine, VideoModes) {
  const struct {
    const char* value;
    int w, h;
  } cases[] = {{"2", 800, 600}, {"3", 1024, 768}, {"1", 640, 480}, {"", 640, 480}, {"4", 640, 480}, {" 3", 640, 480}};
  for (const auto& c : cases) {
    int w = 0, h = 0;
    ModeSize(c.value, w, h);
    EXPECT_EQ(w, c.w) << c.value;
    EXPECT_EQ(h, c.h) << c.value;
  }
}

}  // namespace
