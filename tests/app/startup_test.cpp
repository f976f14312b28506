// The command line of the game program.
#include "game/app/startup.h"

#include <filesystem>

#include "game/app/app_state.h"
#include "game/app/setup_ini.h"
#include "game/net/net_state.h"
#include "tests/common/test_dir.h"
#include "tests/frame/frame_fixture.h"

namespace {

using namespace vrl;

// Hands parameter lists to ParseCommandLine() through App().Params and checks what it leaves in
// the app and net state. Both states are reset before and after each test, so no switch carries
// over into the next one.
class CommandLine : public vrltest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ResetAppState();
    ResetNetState();
  }
  void TearDown() override {
    ResetNetState();
    ResetAppState();
    FrameTest::TearDown();
  }
  // Replaces the parameters but keeps what an earlier call set, which matters to tests that parse
  // more than once.
  void Parse(std::vector<std::string> params) {
    App().Params = std::move(params);
    ParseCommandLine();
  }
};

TEST_F(CommandLine, ValueSwitchesTakeTheNextParameter) {
  // Switches match in any case, and the spaces round a value are dropped.
  Parse({"+MAP", " dm1 ", "+exec", "my", "+dll", "b.so", "+connect", "10.0.0.2", "+dontsavecfg"});
  EXPECT_EQ(App().StartMap, "dm1");
  EXPECT_EQ(App().StartExec, "my");
  EXPECT_EQ(App().BotDllName, "b.so");
  EXPECT_EQ(App().StartConnect, "10.0.0.2");
  EXPECT_EQ(App().DontSaveConfig, 1);
}

TEST_F(CommandLine, MapClearsTheDemoOnlyWhenItComesLater) {
  Parse({"+map", "a", "+demo", "b"});
  EXPECT_EQ(App().StartMap, "a");
  // The rule works one way only: a later demo leaves the map as it was.
  EXPECT_EQ(App().StartDemo, "b");
  ResetFrameState();
  Parse({"+demo", "b", "+map", "a"});
  EXPECT_EQ(App().StartMap, "a");
  EXPECT_EQ(App().StartDemo, "");
}

TEST_F(CommandLine, ValueSwitchAsLastParameterDoesNothing) {
  // No value follows the last switch, so it is dropped, while the switch before it keeps its
  // effect.
  Parse({"+exec", "x", "+map"});
  EXPECT_EQ(App().StartMap, "");
  EXPECT_EQ(App().StartExec, "x");
}

TEST_F(CommandLine, SkippedValueIsNotReadAsASwitch) {
  // A value switch takes whatever comes next, even text that is itself a switch.
  Parse({"+exec", "+dontsavecfg"});
  EXPECT_EQ(App().StartExec, "+dontsavecfg");
  EXPECT_EQ(App().DontSaveConfig, 0);
}

TEST_F(CommandLine, LobbySwitch) {
  // The lobby switch, too, clears a demo named before it.
  Parse({"+demo", "d", "+ORBANA"});
  EXPECT_EQ(Net().StartInLobby, 1);
  EXPECT_EQ(Net().LobbyState, 1);
  EXPECT_EQ(App().StartDemo, "");
}

TEST_F(CommandLine, GameDirectoryMustExistBesideTheProgram) {
  vrltest::TempDir dir;
  std::filesystem::create_directory(dir / "mymod");
  // The directory is there, so its refusal below is due to the name and not to a missing
  // directory.
  std::filesystem::create_directory(dir / "BaseVrl");
  App().ProgramDir = dir.Path();
  Parse({"+game", "missing", "+map", "m"});
  EXPECT_EQ(App().GameDirName, "");
  EXPECT_EQ(LastPrinted(), "^1Error: GameDir not found: missing");
  EXPECT_EQ(App().StartMap, "m");  // only the entry after +game is skipped

  Parse({"+game", "BaseVrl"});
  EXPECT_EQ(App().GameDirName, "");
  EXPECT_EQ(LastPrinted(), "^1Error: GameDir not found: BaseVrl");

  Parse({"+game", "../mymod"});
  EXPECT_EQ(App().GameDirName, "");

  // Comes last because a name once accepted would stay set through later calls.
  Parse({"+game", "mymod"});
  EXPECT_EQ(App().GameDirName, "mymod");
  EXPECT_EQ(App().GameDir, dir / "mymod");
  EXPECT_EQ(LastPrinted(), "GameDir: mymod");
}

TEST_F(CommandLine, FlagsCompareTheParameterAsGiven) {
  App().Params = {"+nosound", "+NOGAMMA", "gowindow"};
  EXPECT_TRUE(HasSwitch("+nosound"));
  EXPECT_TRUE(HasSwitch("+NoSound"));   // the switch is lower-cased
  EXPECT_FALSE(HasSwitch("+nogamma"));  // the parameter is not
  // The plus sign is part of the text compared and is neither added nor skipped.
  EXPECT_TRUE(HasSwitch("gowindow"));
  EXPECT_FALSE(HasSwitch("+gowindow"));
}

TEST_F(CommandLine, VideoModes) {
  const struct {
    const char* value;
    int w, h;
  } cases[] = {{"2", 800, 600}, {"3", 1024, 768}, {"1", 640, 480}, {"", 640, 480}, {"4", 640, 480}, {" 3", 640, 480}};
  // Only "2" and "3" pick another size; anything else gives 640 x 480. " 3" does too, as spaces
  // are not trimmed here.
  for (const auto& c : cases) {
    int w = 0, h = 0;
    ModeSize(c.value, w, h);
    EXPECT_EQ(w, c.w) << c.value;
    EXPECT_EQ(h, c.h) << c.value;
  }
}

}  // namespace
