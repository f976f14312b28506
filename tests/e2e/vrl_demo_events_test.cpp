// Events recorded in a demo show again in its playback: rockets fired in
// a local game explode in playback as they exploded in play (the objects'
// list, sampled every other frame, names the same explosions), a rename
// is printed again; a client's recording of a capture-the-flag match plays
// back the flag lines and the server player's rename the client printed;
// the projectiles and shaft beams a client copies from its server are
// recorded by the client and fly again in the recording's playback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture_shaft_map.h"
#include "demo_dump.h"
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

// Two spawn points, each over a column of the grenade launcher, rocket
// launcher, shaft, plasma gun and BFG: a player who spawns falls through
// them all onto the floor of a long corridor.
vrltest::TestMap ArmouryColumns() {
  const std::string wall(41, '#');
  const auto row = [](char c) {
    std::string r = "#" + std::string(39, '.') + "#";
    r[10] = r[30] = c;
    return r;
  };
  return vrltest::TestMap({wall, row('P'), row('2'), row('3'), row('4'), row('6'), row('7'), row('.'), row('.'), wall});
}

// Each of those weapons fired to the left and to the right, over and over,
// with the objects listed (f8) every fourth tick.
std::string FireEveryWeapon(int from, int until) {
  std::string s;
  for (int t = from; t < until; t += 450)
    for (int w = 0; w < 5; ++w) {
      const int at = t + 90 * w;
      const auto line = [&](int d, const std::string& what) { s += std::to_string(at + d) + " " + what + "\n"; };
      line(0, "key down " + std::string(1, "34578"[w]));
      line(2, "key up " + std::string(1, "34578"[w]));
      line(10, "key down leftarrow");
      line(12, "key up leftarrow");
      line(15, "button down 1");
      line(45, "button up 1");
      line(50, "key down rightarrow");
      line(52, "key up rightarrow");
      line(55, "button down 1");
      line(85, "button up 1");
    }
  for (int t = from; t < until; t += 4)
    s += std::to_string(t) + " key down f8\n" + std::to_string(t + 1) + " key up f8\n";
  return s;
}

// The projectiles a run listed ("rocket #40 id:12 ..." is rocket 40), by
// the dumps they first show in: from the line holding `from` on, and
// before the line holding `until`; `skip_last` dumps before it are left
// out (a shot of those may fall after the last dump that would show it).
std::set<std::string> Projectiles(const std::vector<std::string>& lines, const std::string& from,
                                  const std::string& until, int skip_last = 0) {
  std::vector<std::set<std::string>> dumps;
  std::set<std::string> before;
  bool in = false;
  for (const std::string& l : lines) {
    if (!in && l.find(from) != std::string::npos) in = true;
    if (in && l.find(until) != std::string::npos) break;
    if (l == "console: map objects:") {
      dumps.emplace_back();
      continue;
    }
    for (const char* kind : {"rocket", "grenade", "plasma"}) {
      const std::string head = std::string("console: ") + kind + " #";
      if (l.rfind(head, 0) != 0) continue;
      const std::string id = std::string(kind) + " " + l.substr(head.size(), l.find(' ', head.size()) - head.size());
      if (!in) before.insert(id);
      else if (!dumps.empty() && !before.count(id)) dumps.back().insert(id);
    }
  }
  std::set<std::string> out;
  for (size_t i = 0; i + static_cast<size_t>(skip_last) < dumps.size(); ++i)
    out.insert(dumps[i].begin(), dumps[i].end());
  return out;
}

// The dumps of the last two seconds before the recording stops.
constexpr int kLateDumps = 25;

bool HasKind(const std::set<std::string>& ids, const std::string& kind) {
  return std::any_of(ids.begin(), ids.end(), [&](const std::string& id) { return id.rfind(kind + " ", 0) == 0; });
}

TEST(VrlDemoEvents, AClientsRecordingOfItsServersShotsFliesThemAgain) {
  const vrltest::TestMap map = ArmouryColumns();
  NetHost server, client;
  ASSERT_TRUE(server.Start("127.0.9.55", {}, false)) << server.Output();
  map.WriteTo(server.Home() + "/maps/arena.mapa");
  server.Line("warmup 3");
  server.Line("map arena");
  ASSERT_TRUE(server.WaitFor("console: Map reborned (test map)", 60000)) << server.Output();
  vrltest::TempDir dir;
  const std::string script = dir / "gunner.txt";
  std::ofstream(script) << FireEveryWeapon(300, 30000);
  ASSERT_TRUE(client.Start("127.0.9.56", {{"VRL_INPUT_SCRIPT", script}}, false)) << client.Output();
  map.WriteTo(client.Home() + "/maps/arena.mapa");
  for (const char* w : {"3", "4", "5", "7", "8"}) client.Line(std::string("bind ") + w + " weapon" + w);
  client.Line("bind f8 objdump");
  client.Line("name gunner");
  client.Line("connect " + server.Address().Text());
  ASSERT_TRUE(server.WaitFor("console: gunner join the game", kDemoEventsWaitMs)) << server.Output() << client.Output();
  client.Line("record copies");
  ASSERT_TRUE(client.WaitFor("console: recording copies.vdm", kDemoEventsWaitMs)) << client.Output();
  // Recorded until the client has copied every kind of projectile.
  const int64_t end = netkit::NowMs() + kMatchMs;
  std::set<std::string> seen;
  while (netkit::NowMs() < end) {
    seen = Projectiles(client.Lines(), "recording copies.vdm", "Record is stopped.", kLateDumps);
    if (HasKind(seen, "rocket") && HasKind(seen, "grenade") && HasKind(seen, "plasma")) break;
    usleep(200000);
  }
  client.Line("stoprecord");
  ASSERT_TRUE(client.WaitFor("console: Record is stopped.", kDemoEventsWaitMs)) << client.Output();
  const std::set<std::string> live =
      Projectiles(client.Lines(), "recording copies.vdm", "Record is stopped.", kLateDumps);
  for (const char* kind : {"rocket", "grenade", "plasma"}) ASSERT_TRUE(HasKind(live, kind)) << kind;
  EXPECT_EQ(client.Quit(), 0);
  EXPECT_EQ(server.Quit(), 0);

  // The client kept each copy, and the shaft's starts.
  std::map<std::string, int> kinds;
  for (const std::string& l : vrltest::DemoDumpLines(client.Home() + "/demos/copies.vdm"))
    ++kinds[vrltest::DumpKind(l)];
  for (const char* kind : {"DDEMO_FIREROCKET", "DDEMO_FIREGRENADE", "DDEMO_FIREPLASMA", "DDEMO_SHAFTSTART"})
    EXPECT_GT(kinds[kind], 0) << kind;

  // Played back with the objects listed as often: every projectile the
  // client showed flies again, with its server's id.
  const std::string home = vrltest::CopyBase(dir);
  std::filesystem::copy_file(client.Home() + "/demos/copies.vdm", home + "/demos/copies.vdm");
  std::string watch;
  for (int t = 2; t < 6000; t += 4)
    watch += std::to_string(t) + " key down f8\n" + std::to_string(t + 1) + " key up f8\n";
  std::ofstream(dir / "watch.txt") << watch;
  const ProgramRun played = vrltest::RunVrl(dir, home, {"+nosound", "+demo", "copies"},
                                            {{"VRL_VIDEO", "null"},
                                             {"VRL_FIXED_CLOCK", "1"},
                                             {"VRL_INPUT_SCRIPT", dir / "watch.txt"},
                                             {"VRL_QUIT_AFTER", "6000"}},
                                            "bind f8 objdump\n");
  ASSERT_EQ(played.exit_code, 0) << played.out;
  ASSERT_TRUE(played.Has("console: Finished playing demo.")) << played.out;
  const std::set<std::string> replayed = Projectiles(played.Lines(), "Playing demo", "Finished playing demo.");
  for (const std::string& id : live) EXPECT_TRUE(replayed.count(id)) << id;
}

}  // namespace
