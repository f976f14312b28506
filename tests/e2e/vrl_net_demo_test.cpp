// Demos of a network match: the server and a joined client each record;
// the server's demo plays back the client's arrival and departure, the
// client's demo plays back with both players of the match.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_program.h"
#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;
using vrltest::ProgramRun;

constexpr int kNetDemoWaitMs = 20000;

// Plays `file` in a fresh program with the fixed clock; its run.
ProgramRun PlayBack(const std::string& file) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::filesystem::copy_file(file, home + "/demos/played.vdm");
  std::ofstream(dir / "input.txt") << "# none\n";
  return vrltest::RunVrl(dir, home, {"+nosound", "+demo", "played"},
                         {{"VRL_VIDEO", "null"},
                          {"VRL_FIXED_CLOCK", "1"},
                          {"VRL_INPUT_SCRIPT", dir / "input.txt"},
                          {"VRL_QUIT_AFTER", "3000"}});
}

// Whether the run registered a player of that name (in any slot).
bool Created(const ProgramRun& r, const std::string& name) {
  for (const std::string& l : r.Lines())
    if (l.rfind("Player created: #", 0) == 0 && l.size() > name.size() &&
        l.compare(l.size() - name.size() - 1, std::string::npos, " " + name) == 0)
      return true;
  return false;
}

TEST(VrlNetDemo, TheServersAndTheClientsRecordingsPlayBack) {
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.9.41")) << server.Output();
  server.Line("record served");
  ASSERT_TRUE(server.WaitFor("console: recording served.vdm", kNetDemoWaitMs)) << server.Output();
  ASSERT_TRUE(client.Start("127.0.9.42", {}, false)) << client.Output();
  client.Line("name joiner");
  client.Line("connect " + server.Address().Text());
  ASSERT_TRUE(server.WaitFor("console: joiner join the game", kNetDemoWaitMs)) << server.Output() << client.Output();
  ASSERT_TRUE(client.WaitForPlayerTold("player", kNetDemoWaitMs)) << client.Output();
  client.Line("record joined");
  ASSERT_TRUE(client.WaitFor("console: recording joined.vdm", kNetDemoWaitMs)) << client.Output();
  // Leaving ends the client's recording; then the server stops its own.
  client.Line("disconnect");
  ASSERT_TRUE(client.WaitFor("console: Record is stopped.", kNetDemoWaitMs)) << client.Output();
  ASSERT_TRUE(server.WaitFor("console: joiner has left the game.", kNetDemoWaitMs)) << server.Output();
  server.Line("stoprecord");
  ASSERT_TRUE(server.WaitFor("console: Record is stopped.", kNetDemoWaitMs)) << server.Output();
  EXPECT_EQ(client.Quit(), 0);
  EXPECT_EQ(server.Quit(), 0);

  const ProgramRun served = PlayBack(server.Home() + "/demos/served.vdm");
  ASSERT_EQ(served.exit_code, 0) << served.out;
  EXPECT_TRUE(served.Has("console: Playing demo \"played\". Using demo engine version 7")) << served.out;
  EXPECT_TRUE(served.Has("console: joiner join the game")) << served.out;
  EXPECT_TRUE(served.Has("console: joiner has left the game.")) << served.out;
  EXPECT_TRUE(served.Has("console: Finished playing demo.")) << served.out;

  const ProgramRun joined = PlayBack(client.Home() + "/demos/joined.vdm");
  ASSERT_EQ(joined.exit_code, 0) << joined.out;
  EXPECT_TRUE(joined.Has("console: Playing demo \"played\". Using demo engine version 7")) << joined.out;
  EXPECT_TRUE(Created(joined, "player")) << joined.out;
  EXPECT_TRUE(Created(joined, "joiner")) << joined.out;
  EXPECT_TRUE(joined.Has("console: Finished playing demo.")) << joined.out;
}

}  // namespace
