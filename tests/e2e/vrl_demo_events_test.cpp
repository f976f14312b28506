// Events recorded in a demo show again in its playback: rockets fired in
// a local game explode in playback as they exploded in play (the objects'
// list, sampled every other frame, names the same explosions), a rename
// is printed again; a client's recording of a capture-the-flag match plays
// back the flag lines and the server player's rename the client printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture_shaft_map.h"
#include "run_program.h"
#include "tests/world/map/map_builder.h"
#include "typed_script.h"
#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;
using vrltest::ProgramRun;

constexpr int kDemoEventsWaitMs = 30000;
constexpr int kMatchMs = 90000;

using vrltest::FixedClockEnv;

class Script : public vrltest::TypedScript {
 public:
  // The objects listed (f8, bound to objdump) every other tick.
  void Dumps(int from, int until) {
    for (int t = from; t < until; t += 2) Key(t, "f8", 1);
  }
};

// The ids of the objects the run listed as exploding ("rocket #12 id:40
// FRAME:3 dead:1").
std::set<std::string> Explosions(const ProgramRun& r) {
  std::set<std::string> ids;
  const std::string head = "console: rocket #";
  for (const std::string& l : r.Lines())
    if (l.rfind(head, 0) == 0 && l.size() > 7 && l.compare(l.size() - 7, 7, " dead:1") == 0)
      ids.insert(l.substr(head.size(), l.find(' ', head.size()) - head.size()));
  return ids;
}

TEST(VrlDemoEvents, RocketsExplodeInPlaybackAsInPlayAndARenameShows) {
  vrltest::TempDir rec_dir;
  const std::string rec_home = vrltest::CopyBase(rec_dir);
  Script play;
  play.Key(60, "4");
  play.Line(100, "button down 1");
  play.Line(300, "button up 1");
  play.Dumps(100, 640);
  play.Typed(600, "name newname");
  play.Typed(660, "stoprecord");
  const ProgramRun recorded =
      vrltest::RunVrl(rec_dir, rec_home, {"+nosound", "+map", "dm1"}, FixedClockEnv(play.Write(rec_dir), 700),
                      "bind 4 weapon4\nbind f8 objdump\ngive all\nrecord blasts\n");
  ASSERT_EQ(recorded.exit_code, 0) << recorded.out;
  ASSERT_TRUE(recorded.Has("console: Record is stopped.")) << recorded.out;
  const std::set<std::string> exploded = Explosions(recorded);
  ASSERT_FALSE(exploded.empty()) << recorded.out;

  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::filesystem::copy_file(rec_home + "/demos/blasts.vdm", home + "/demos/blasts.vdm");
  Script watch;
  watch.Dumps(2, 760);
  const ProgramRun played = vrltest::RunVrl(dir, home, {"+nosound", "+demo", "blasts"},
                                            FixedClockEnv(watch.Write(dir), 780), "bind f8 objdump\n");
  ASSERT_EQ(played.exit_code, 0) << played.out;
  ASSERT_TRUE(played.Has("console: Finished playing demo.")) << played.out;
  EXPECT_EQ(Explosions(played), exploded) << played.out;
  EXPECT_EQ(played.Count("console: player renamed to newname"), 1) << played.out;
}

// The run's lines that tell of flags or of the rename, in order, from the
// first line holding `from` to the first holding `until` after it.
std::vector<std::string> Told(const std::vector<std::string>& lines, const std::string& from,
                              const std::string& until) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines) {
    if (!in) {
      in = l.find(from) != std::string::npos;
      continue;
    }
    if (l.find(until) != std::string::npos) break;
    if (l.find(" flag") != std::string::npos || l.find("renamed to") != std::string::npos) out.push_back(l);
  }
  return out;
}

TEST(VrlDemoEvents, AClientsRecordingPlaysBackTheFlagsAndTheRename) {
  const vrltest::TestMap map = vrltest::CaptureShaft();
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.9.51", {{"VRL_SEED", "3"}}, false)) << server.Output();
  map.WriteTo(server.Home() + "/maps/arena.mapa");
  server.Line("warmup 3");
  server.Line("sv_testplayer2 1");
  server.Line("forcerespawn 2");
  server.Line("capturelimit 3");
  server.Line("sv_maxplayers 4");
  server.Line("map arena ctf");
  ASSERT_TRUE(server.WaitFor("console: Map reborned (test map)", 60000)) << server.Output();
  server.Line("join auto #auto");
  ASSERT_TRUE(client.Start("127.0.9.52", {}, false)) << client.Output();
  map.WriteTo(client.Home() + "/maps/arena.mapa");
  client.Line("name watcher");
  client.Line("connect " + server.Address().Text());
  ASSERT_TRUE(server.WaitFor("console: watcher join the game", kDemoEventsWaitMs))
      << server.Output() << client.Output();
  client.Line("record flags");
  ASSERT_TRUE(client.WaitFor("console: recording flags.vdm", kDemoEventsWaitMs)) << client.Output();
  server.Line("name host2");
  ASSERT_TRUE(client.WaitFor("console: Capturelimit hit.", kMatchMs)) << client.Output() << server.Output();
  ASSERT_TRUE(client.WaitFor("console: Record is stopped.", kDemoEventsWaitMs)) << client.Output();
  const std::vector<std::string> live = Told(client.Lines(), "recording flags.vdm", "Record is stopped.");
  ASSERT_FALSE(live.empty()) << client.Output();
  EXPECT_EQ(client.Quit(), 0);
  EXPECT_EQ(server.Quit(), 0);

  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::filesystem::copy_file(client.Home() + "/demos/flags.vdm", home + "/demos/played.vdm");
  std::ofstream(dir / "input.txt") << "# none\n";
  const ProgramRun played = vrltest::RunVrl(dir, home, {"+nosound", "+demo", "played"},
                                            {{"VRL_VIDEO", "null"},
                                             {"VRL_FIXED_CLOCK", "1"},
                                             {"VRL_INPUT_SCRIPT", dir / "input.txt"},
                                             {"VRL_QUIT_AFTER", "6000"}});
  ASSERT_EQ(played.exit_code, 0) << played.out;
  ASSERT_TRUE(played.Has("console: Finished playing demo.")) << played.out;
  EXPECT_EQ(Told(played.Lines(), "Playing demo", "Finished playing demo."), live) << played.out << client.Output();
}

}  // namespace
