// Failures that must not pass for success, with the real program: a second
// copy on the same address cannot open the game port, so creating a game
// (from the menu or with +map) shows why on the screen and the console and
// the program stays in the menu instead of waiting for players who cannot
// reach it, and its search for games on the network says the same, on
// the console and on the LAN page; a lobby that cannot be reached at
// start-up gets one line with its address and the reason; a recording that
// cannot be saved says so when the program quits or its window closes, as
// stoprecord does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_pixels.h"
#include "input_script.h"
#include "menu_player.h"
#include "run_program.h"
#include "tests/tools/net_probe_udp.h"
#include "typed_script.h"

namespace {

using vrltest::Frame24;
using vrltest::LightPixels;
using vrltest::MenuPlayer;
using vrltest::ProgramRun;

// The line of a copy that cannot create a game on `port`, held by another.
std::string BusyPortLine(uint16_t port) {
  return "console: Can't create game: port " + std::to_string(port) + " cannot be opened (Address already in use).";
}

// The message box over the main page: the page's second item is dimmed
// under it; its two lines and its OK button.
void ExpectMessageBox(const Frame24& f) {
  EXPECT_LT(LightPixels(f, 215, 180, 445, 200), 10);
  EXPECT_GT(LightPixels(f, 130, 205, 510, 248), 150);
  EXPECT_GT(LightPixels(f, 280, 268, 356, 290), 40);
}

// A program on a game port of `ip`, in the menu, once its endpoint is
// open.
bool StartFirstCopy(MenuPlayer& first, const std::string& ip) {
  if (!first.Start(ip, 0, "first", vrltest::InputScript())) return false;
  first.Line("echo first is up");
  return first.WaitFor("console: first is up");
}

TEST(VrlFailureLines, ASecondCopyCreatingAGameFromTheMenuSaysItCannotAndStaysInTheMenu) {
  const std::string ip = "127.200.64.1";
  MenuPlayer first;
  ASSERT_TRUE(StartFirstCopy(first, ip)) << first.Output();
  vrltest::InputScript create = vrltest::ToConnectionRow(1);  // "Create game (TCP\IP or LAN)"
  create.Click(80, 570, 440);                                 // next: the server settings
  create.Click(110, 100, 95);                                 // dm1 in the map list
  create.Key(150, "f");                                       // fight
  create.Capture(220);
  // The script talks to no other program: on the fixed clock it acts the
  // same however busy the machine is.
  MenuPlayer second;
  second.fixed_clock = true;
  ASSERT_TRUE(second.Start(ip, first.Port(), "second", create)) << second.Output();
  ASSERT_TRUE(second.WaitFor(BusyPortLine(first.Port()))) << second.Output();
  Frame24 shot;
  ASSERT_TRUE(second.Shot(220, shot)) << second.Output();
  ExpectMessageBox(shot);
  // No game was started: no player entered, no address was told.
  EXPECT_EQ(second.Output().find("join the game"), std::string::npos) << second.Output();
  second.Stop();
  first.Stop();
}

TEST(VrlFailureLines, ASecondCopyStartedWithAMapSaysItCannotHostAndStaysInTheMenu) {
  const std::string ip = "127.200.64.11";
  MenuPlayer first;
  ASSERT_TRUE(StartFirstCopy(first, ip)) << first.Output();
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  auto env = vrltest::FixedClockEnv(vrltest::TypedScript().Write(dir), 40);
  env["VRL_BIND"] = ip;
  env["VRL_PORT"] = std::to_string(first.Port());
  env["VRL_VIDEO"] = "soft";
  env["VRL_SHOT_TICKS"] = "30";
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"}, env);
  first.Stop();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.Count(BusyPortLine(first.Port())), 1) << r.out;
  EXPECT_EQ(r.out.find("join the game"), std::string::npos) << r.out;
  Frame24 shot;
  ASSERT_TRUE(vrltest::LoadBmp24(home + "/shot30.bmp", shot)) << r.out;
  ExpectMessageBox(shot);
}

// A search for games on the network from a copy without the game port says
// why, and finds the port once the first copy is gone.
TEST(VrlFailureLines, ASecondCopySearchingTheNetworkSaysItHasNoPortUntilTheFirstQuits) {
  const std::string ip = "127.200.64.31";
  MenuPlayer first;
  ASSERT_TRUE(StartFirstCopy(first, ip)) << first.Output();
  const std::string port = std::to_string(first.Port());
  MenuPlayer second;
  ASSERT_TRUE(second.Start(ip, first.Port(), "second", vrltest::InputScript())) << second.Output();
  const std::string no_port = "console: LAN search: port " + port + " cannot be opened (Address already in use).";
  second.Line("scan " + ip);
  ASSERT_TRUE(second.WaitFor(no_port)) << second.Output();
  first.Stop();
  second.Line("scan " + ip);
  second.Line("echo searched again");
  ASSERT_TRUE(second.WaitFor("console: searched again")) << second.Output();
  // The port is the second copy's now: setting it again keeps it, and a
  // game can be created on it.
  second.Line("sv_port " + port);
  ASSERT_TRUE(second.WaitFor("console: sv_port is set to \"" + port + "\"")) << second.Output();
  second.Line("map dm1");
  second.Line("echo hosted");
  ASSERT_TRUE(second.WaitFor("console: hosted")) << second.Output();
  second.Stop();
  ProgramRun r;
  r.out = second.Output();
  EXPECT_EQ(r.Count(no_port), 1) << r.out;
  EXPECT_EQ(r.Count(BusyPortLine(first.Port())), 0) << r.out;
  // A server tells its addresses when its game starts.
  EXPECT_EQ(r.Count("console: IPAddress:   Local: " + ip + "  External: " + ip), 1) << r.out;
}

// The LAN page of a copy whose search could not go out says why under the
// list, where an empty list alone would read as a network without games,
// and does not claim to be scanning; the first copy's page, whose search
// went out, scans with no such line.
TEST(VrlFailureLines, ASecondCopysLanPageSaysWhyItsSearchCouldNotGoOut) {
  const std::string ip = "127.200.64.41";
  vrltest::InputScript lan = vrltest::ToConnectionRow(2);  // "Search for LAN games"
  lan.Click(80, 570, 440);                                 // next: the search goes out
  lan.Capture(150);
  MenuPlayer first;
  ASSERT_TRUE(first.Start(ip, 0, "first", lan)) << first.Output();
  Frame24 refused, searching;
  ASSERT_TRUE(first.Shot(150, searching)) << first.Output();
  MenuPlayer second;
  ASSERT_TRUE(second.Start(ip, first.Port(), "second", lan)) << second.Output();
  ASSERT_TRUE(second.WaitFor("console: LAN search: port " + std::to_string(first.Port()) +
                             " cannot be opened (Address already in use)."))
      << second.Output();
  ASSERT_TRUE(second.Shot(150, refused)) << second.Output();
  // The reason's line under the list, and no "Scanning for servers.".
  EXPECT_GT(LightPixels(refused, 60, 398, 580, 414), 300);
  EXPECT_EQ(LightPixels(refused, 300, 420, 480, 452), 0);
  EXPECT_EQ(LightPixels(searching, 60, 398, 580, 414), 0);
  EXPECT_GT(LightPixels(searching, 300, 420, 480, 452), 100);
  second.Stop();
  first.Stop();
}

// "+orbana" with a lobby that cannot be reached: one line that names the
// lobby and why, and no game.
TEST(VrlFailureLines, AnUnreachableLobbyAtStartIsNamedInOneLine) {
  const std::string ip = "127.200.64.21";
  const uint16_t closed = netkit::FreePort(ip);
  ASSERT_NE(closed, 0);
  const struct {
    std::string address;
    std::string line;
  } cases[] = {
      {ip, "console: ORBANA: could not connect to the lobby at " + ip + ":" + std::to_string(closed) +
               ": Connection refused."},
      {"lobby.invalid", "console: ORBANA: could not connect to the lobby at lobby.invalid:" + std::to_string(closed) +
                            ": the address is not a dotted IPv4 address."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    std::ofstream(home + "/vrlsetup.ini", std::ios::app)
        << "\n[orbana]\naddress=" << c.address << "\nport=" << closed << "\n";
    auto env = vrltest::FixedClockEnv(vrltest::TypedScript().Write(dir), 60);
    env["VRL_BIND"] = "127.200.64.22";
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+orbana", "+map", "dm1"}, env);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.Count(c.line), 1) << r.out;
    int lobby_lines = 0;
    for (const std::string& l : r.Lines()) lobby_lines += l.rfind("console: ORBANA", 0) == 0 ? 1 : 0;
    EXPECT_EQ(lobby_lines, 1) << r.out;
    EXPECT_EQ(r.out.find("join the game"), std::string::npos) << r.out;
  }
}

// A recording whose file cannot be written (its name is taken by a
// folder): stoprecord says so, and so do quitting and closing the window;
// a recording that can be written is saved when the window closes.
TEST(VrlFailureLines, ARecordingThatCannotBeSavedIsSaidAtQuitAsAtStoprecord) {
  const struct {
    const char* lines;  // typed after "record blocked"; none: the window closes at the last tick
    bool blocked;
    int said;  // the failure lines: one per stop, as a failed save keeps recording
  } cases[] = {
      {"stoprecord\nquit\n", true, 2},
      {"quit\n", true, 1},
      {"", true, 1},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lines) + (c.blocked ? " blocked" : " free"));
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const std::string target = home + "/demos/blocked.vdm";
    if (c.blocked) {
      std::filesystem::create_directories(target);
      std::ofstream(target + "/keep") << "x";
    }
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"},
                                         vrltest::FixedClockEnv(vrltest::TypedScript().Write(dir), 100),
                                         std::string("record blocked\n") + c.lines);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    ASSERT_TRUE(r.Has("console: recording blocked.vdm")) << r.out;
    const std::string head = "console: Could not save demo ", tail = "/demos/blocked.vdm: the file cannot be written";
    int said = 0;
    for (const std::string& l : r.Lines())
      said += l.size() > head.size() + tail.size() && l.rfind(head, 0) == 0 &&
              l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
    EXPECT_EQ(said, c.said) << r.out;
    EXPECT_EQ(std::filesystem::is_directory(target), c.blocked);
    if (!c.blocked) {
      EXPECT_EQ(vrltest::ReadFile(target).substr(0, 8), "VRLDEMO-");
    }
  }
}

}  // namespace
