// The exception handler, activation and the shutdown's files.
#include "game/app/app_events.h"

#include <cerrno>
#include <filesystem>

#include "common/file_paths.h"
#include "common/ini_file.h"
#include "game/app/app_state.h"
#include "game/console/console_paths.h"
#include "game/console/console_services.h"
#include "game/frame/console_window.h"
#include "game/net/net_state.h"
#include "tests/app/app_fixture.h"
#include "tests/common/test_dir.h"

namespace {

using namespace vrl;

// One list serves every test in the process, so SetUp has to clear it before a test compares its
// contents.
std::vector<std::string>& Ran() {
  static std::vector<std::string> r;
  return r;
}

class AppEvents : public vrltest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Ran().clear();
    // The end of a game brings the menu back.
    ConsoleToMenu().ReturnToMenu = [] { Ran().push_back("disconnect"); };
  }
};

TEST_F(AppEvents, ConnectionFailures) {
  // Both codes are in this text, and the expected "refused" shows that 10061 decides although
  // 10060 comes first.
  AppException("Socket Error 10060 and socket error 10061");
  EXPECT_EQ(PrintState().message_box_title, "Disconnected");
  EXPECT_EQ(PrintState().message_box_line1, "Connect Failed");
  EXPECT_EQ(PrintState().message_box_line2, "Error: Connection refused");
  EXPECT_EQ(Ran(), std::vector<std::string>{"disconnect"});
  AppException("socket error 10060");
  EXPECT_EQ(PrintState().message_box_line2, "Error: Connection timed out");
}

TEST_F(AppEvents, LobbyFailuresAndLosses) {
  // With this flag set, a failed lookup stays a lobby matter: the state becomes 3, the flag drops
  // to 0 and the game is not ended.
  Net().MultiplayerScreen = 1;
  AppException("Async Lookup failed");
  EXPECT_EQ(Net().LobbyState, 3);
  EXPECT_EQ(Net().MultiplayerScreen, 0);
  EXPECT_TRUE(Ran().empty());
  // The same kind of loss is reported in two ways. Outside the menu it is only a console line; in
  // the menu it fills the message box and calls ReturnToMenu.
  Frame().InMenu = 0;
  AppException("Socket Error 10054");
  EXPECT_EQ(LastPrinted(), "^3ORBANA: Connection to ORBANA lost...");
  EXPECT_TRUE(Ran().empty());
  Frame().InMenu = 1;
  AppException("socket error 10053");
  EXPECT_EQ(PrintState().message_box_line1, "Disconnected from ORBANA");
  EXPECT_EQ(Ran(), std::vector<std::string>{"disconnect"});
}

// Text that matches none of the known network failures is printed whole behind the "Internal
// Error: " prefix.
TEST_F(AppEvents, OtherErrorsAreInternal) {
  AppException("Access violation at X");
  EXPECT_EQ(LastPrinted(), "Internal Error: Access violation at X");
}

TEST_F(AppEvents, ActivationPausesOnlyAFullScreenGame) {
  auto& f = Frame();
  f.Started = 1;
  f.DXTimer.MayProcess = true;
  // A windowed game keeps its timer running when it loses focus; the same call with Windowed false
  // stops it.
  f.PowerGraph.Windowed = true;
  AppDeactivate();
  EXPECT_TRUE(f.DXTimer.MayProcess);
  f.PowerGraph.Windowed = false;
  AppDeactivate();
  EXPECT_FALSE(f.DXTimer.MayProcess);
  // The gamma setting counts tenths, so 15 must come out as 1.5 once activation has applied it
  // again.
  Vars().gamma = 15;
  AppActivate();
  EXPECT_TRUE(f.DXTimer.MayProcess);
  EXPECT_FLOAT_EQ(f.GammaValue, 1.5f);
}

class Shutdown : public AppEvents {
 protected:
  void SetUp() override {
    AppEvents::SetUp();
    // This has to follow the base SetUp, which resets the shell's state and would wipe a directory
    // set earlier.
    App().BaseDir = dir.Path();
    SetBaseDir(dir.Path());
    ASSERT_TRUE(Frame().PowerGraph.Initialize(VideoBackend::Null));
    // A known console line, by which the log test can tell that the console's text reaches
    // LOG.txt.
    ConsoleWindowAddLine("a start-up line");
  }
  vrltest::TempDir dir;
};

TEST_F(Shutdown, WritesConfigLogAndHistory) {
  Net().ConnectHistory = {"10.0.0.7"};
  FormClose();
  EXPECT_TRUE(FileExists(dir / "vrlconfig.cfg"));
  std::string log;
  ASSERT_TRUE(ReadWholeFile(dir / "LOG.txt", log));
  EXPECT_NE(log.find("a start-up line"), std::string::npos);
  EXPECT_NE(log.find("-- Direct3D8 closed --"), std::string::npos);
  IniFile ini(dir / "vrlsetup.ini");
  EXPECT_EQ(ini.ReadString("DirectConnectHistory", "IP0", "?"), "10.0.0.7");
  // The fallback "?" separates a missing key from an empty one: with one address in the history,
  // IP1 to IP5 must still be present and empty.
  for (int n = 1; n < 6; ++n) EXPECT_EQ(ini.ReadString("DirectConnectHistory", "IP" + std::to_string(n), "?"), "") << n;
  // Runs once.
  std::filesystem::remove(dir / "vrlconfig.cfg");
  FormClose();
  EXPECT_FALSE(FileExists(dir / "vrlconfig.cfg"));
}

TEST_F(Shutdown, AHistoryThatCannotBeWrittenSaysWhy) {
  // A folder where the settings file belongs: the save cannot replace it.
  std::filesystem::create_directory(dir / "vrlsetup.ini");
  Net().ConnectHistory = {"10.0.0.7"};
  FormClose();
  // The reason has to be the very last console line, so nothing FormClose prints afterwards may
  // hide it.
  const std::string last = ConsoleWindowLineAt(ConsoleWindowLineCount() - 1);
  EXPECT_EQ(last, CouldNotWriteText(dir / "vrlsetup.ini", EISDIR)) << last;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "vrlsetup.ini"));
}

TEST_F(Shutdown, CommandLineKeepsTheConfigurationUnwritten) {
  const struct {
    uint8_t dont_save;
    std::vector<std::string> params;
    // Either the flag or the exact parameter "protected" suppresses the file; "+protected" is a
    // different word and does not.
    bool written;
  } cases[] = {{0, {}, true}, {1, {}, false}, {0, {"protected"}, false}, {0, {"+protected"}, true}};
  for (const auto& c : cases) {
    // A file left by the preceding case would otherwise pass for one written by this case.
    std::filesystem::remove(dir / "vrlconfig.cfg");
    // FormClose does its work once, so without this reset the last case, which expects a file,
    // would find none.
    App().Closed = 0;
    App().DontSaveConfig = c.dont_save;
    App().Params = c.params;
    FormClose();
    EXPECT_EQ(FileExists(dir / "vrlconfig.cfg"), c.written) << int(c.dont_save) << " " << c.params.size();
  }
}

// The history is empty after the fixture's reset, and closing must then not even create the
// settings file.
TEST_F(Shutdown, EmptyHistoryLeavesTheSettingsFileAlone) {
  FormClose();
  EXPECT_FALSE(FileExists(dir / "vrlsetup.ini"));
}

TEST_F(Shutdown, LogGoesToTheGameDirectoryAndOnlyWhenOn) {
  std::filesystem::create_directory(dir / "mod");
  // BaseDir still names the parent folder, so finding the log only under mod proves that GameDir
  // decides where it goes.
  App().GameDir = dir / "mod";
  FormClose();
  EXPECT_TRUE(FileExists(dir / "mod/LOG.txt"));
  EXPECT_FALSE(FileExists(dir / "LOG.txt"));
}

TEST_F(Shutdown, NoLogWhenLoggingIsOff) {
  Vars().log = 0;
  FormClose();
  EXPECT_FALSE(FileExists(dir / "LOG.txt"));
}

TEST_F(Shutdown, FailedStartWritesNoConfiguration) {
  // Unlike FormClose, this path skips the configuration but still writes the log, which keeps the
  // console's text from the failed start.
  FailedStartShutdown();
  EXPECT_FALSE(FileExists(dir / "vrlconfig.cfg"));
  EXPECT_TRUE(FileExists(dir / "LOG.txt"));
}

}  // namespace
