// The end-of-match statistics of a recorded match and of its playback: a
// player picks up every weapon, fires each at an opponent until the time
// limit ends the match; the demo ends with one statistics record per
// player and one end record, which carry the counts the match printed,
// weapon by weapon; playback prints the same statistics and draws the
// same statistics panel. A stop whose file cannot be written leaves no
// end records behind: the stop that saves writes them once. A client's
// recording of a match holds the statistics the client printed at its end
// and plays them back; one that a server's restart ends holds the frags
// from before the restart.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bmp_pixels.h"
#include "demo_dump.h"
#include "fire_both_ways.h"
#include "run_program.h"
#include "tests/world/map/map_builder.h"
#include "typed_script.h"
#include "vrl_net_host.h"

namespace demo_stats_test {
namespace {

using vrltest::ProgramRun;

// A long corridor with two respawn points, each between weapons 1..4 and
// 5..7 (the machine gun every player has), far from the outer walls, so
// that no shot fired away from the opponent lands near the shooter.
vrltest::TestMap Range() {
  const std::string far(17, '.');
  const std::string row = "#" + far + "1234P567" + std::string(6, '.') + "1234P567" + far + "#";
  const std::string wall(row.size(), '#'), open = "#" + std::string(row.size() - 2, '.') + "#";
  return vrltest::TestMap({wall, open, open, open, row, wall});
}

// The weapons by their statistics labels in the console report, with the
// record fields of their hits and shots; the gauntlet has no shots.
struct Weapon {
  int number;
  const char* label;  // of the report line "<label>:   hits/shots ..."
  const char* field;  // of the record's fields hits_<field>, shots_<field>
};
constexpr Weapon kWeapons[] = {
    {1, "Machinegun", "machinegun"}, {2, "Shotgun", "shotgun"}, {3, "Grenade L", "grenade"}, {4, "Rocket L", "rocket"},
    {5, "Shaft", "shaft"},           {6, "Railgun", "railgun"}, {7, "Plasma gun", "plasma"}, {8, "BFG", "bfg"},
};

// The warm-up (3 s) restarts the map at tick 150; one minute of play ends
// the match at tick 3210; the panel has slid in well before kLastTick.
constexpr int kTicks = 3300;
constexpr int kLastTick = kTicks - 1;

// Walks out to both sides of the spawn point over the weapons and back,
// then fires every weapon to the left and to the right.
vrltest::TypedScript Fight() {
  vrltest::TypedScript s;
  s.Key(160, "leftarrow", 70);
  s.Key(240, "rightarrow", 140);
  s.Key(390, "leftarrow", 70);
  int t = 480;
  for (const Weapon& w : kWeapons) {
    s.Key(t, std::to_string(w.number));
    s.Key(t + 20, "leftarrow", 2);
    s.Line(t + 25, "button down 1");
    s.Line(t + 85, "button up 1");
    s.Key(t + 90, "rightarrow", 2);
    s.Line(t + 95, "button down 1");
    s.Line(t + 175, "button up 1");
    t += 190;
  }
  return s;
}

std::string Binds() {
  std::string b;
  for (const Weapon& w : kWeapons)
    b += "bind " + std::to_string(w.number) + " weapon" + std::to_string(w.number) + "\n";
  return b;
}

std::map<std::string, std::string> DrawnEnv(const std::string& script) {
  auto env = vrltest::FixedClockEnv(script, kTicks);
  env["VRL_VIDEO"] = "soft";
  env["VRL_SHOT_TICKS"] = std::to_string(kLastTick);
  return env;
}

// Per player name, per weapon label: the "hits/shots" the report printed.
using Report = std::map<std::string, std::map<std::string, std::string>>;
Report StatsReport(const std::vector<std::string>& lines) {
  Report out;
  std::string who;
  for (const std::string& l : lines) {
    if (l.rfind("console: Stats for: ", 0) == 0) who = l.substr(20);
    for (const Weapon& w : kWeapons) {
      const std::string head = std::string("console: ") + w.label + ":   ";
      if (!who.empty() && l.rfind(head, 0) == 0)
        out[who][w.label] = l.substr(head.size(), l.find(' ', head.size()) - head.size());
    }
  }
  return out;
}

using vrltest::DemoDumpLines;
using vrltest::DumpField;
using vrltest::DumpKind;

// The hits/shots pairs of a statistics record for the weapons of a
// report's row (the weapons the map offers), by label.
std::map<std::string, std::string> RecordPairs(const std::string& stats,
                                               const std::map<std::string, std::string>& row) {
  std::map<std::string, std::string> pairs;
  for (const Weapon& w : kWeapons)
    if (row.count(w.label) != 0)
      pairs[w.label] =
          DumpField(stats, std::string("hits_") + w.field) + "/" + DumpField(stats, std::string("shots_") + w.field);
  return pairs;
}

struct Recorded {
  vrltest::TempDir dir;
  std::string home;
  ProgramRun run;
  std::map<int, vrltest::Frame24> frames;
};

const Recorded& RecordedMatch() {
  static Recorded* r = [] {
    auto* rec = new Recorded;
    rec->home = vrltest::CopyBase(rec->dir);
    Range().WriteTo(rec->home + "/maps/range.mapa");
    std::ofstream(rec->home + "/autoexec.cfg") << "warmup 3\ntimelimit 1\nsv_testplayer2 1\n";
    rec->run = vrltest::RunVrl(rec->dir, rec->home, {"+nosound", "+map", "range"}, DrawnEnv(Fight().Write(rec->dir)),
                               Binds() + "record stats\n");
    rec->frames = vrltest::ReadShots(rec->home, true);
    return rec;
  }();
  return *r;
}

TEST(VrlDemoStats, TheRecordsCarryTheMatchsCountsOnceEach) {
  const Recorded& rec = RecordedMatch();
  ASSERT_EQ(rec.run.exit_code, 0) << rec.run.out;
  ASSERT_TRUE(rec.run.Has("console: timelimit hit.")) << rec.run.out;
  ASSERT_TRUE(rec.run.Has("console: Record is stopped.")) << rec.run.out;
  const Report live = StatsReport(rec.run.Lines());
  ASSERT_EQ(live.size(), 2u) << rec.run.out;
  // Every weapon was fired, and the machine gun hit.
  const auto& shooter = live.at("player");
  for (const Weapon& w : kWeapons) {
    ASSERT_EQ(shooter.count(w.label), 1u) << w.label << rec.run.out;
    EXPECT_NE(shooter.at(w.label).substr(shooter.at(w.label).find('/')), "/0") << w.label << rec.run.out;
  }
  EXPECT_NE(shooter.at("Machinegun").substr(0, 2), "0/") << rec.run.out;

  const std::vector<std::string> dump = DemoDumpLines(rec.home + "/demos/stats.vdm");
  ASSERT_FALSE(dump.empty());
  // The end: one statistics record per player, then one end record, last.
  std::vector<std::string> stats;
  int ends = 0;
  for (const std::string& l : dump) {
    if (DumpKind(l) == "DDEMO_PLAYERSTATS") stats.push_back(l);
    ends += DumpKind(l) == "DDEMO_GAMEEND";
  }
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(DumpKind(dump.back()), "DDEMO_GAMEEND");
  EXPECT_EQ(DumpField(dump.back(), "reason"), "2");
  EXPECT_EQ(DumpKind(dump[dump.size() - 2]), "DDEMO_PLAYERSTATS");
  EXPECT_EQ(DumpKind(dump[dump.size() - 3]), "DDEMO_PLAYERSTATS");
  // Weapon by weapon, each player's record holds what the match printed
  // (records in slot order: the player, then the test player).
  EXPECT_EQ(RecordPairs(stats[0], live.at("player")), live.at("player")) << stats[0];
  EXPECT_EQ(RecordPairs(stats[1], live.at("player2")), live.at("player2")) << stats[1];
}

// Playback prints the same statistics and draws the same panel: the
// followed player's statistics column at the right, backdrop and text,
// matches the recording's last frame pixel for pixel.
TEST(VrlDemoStats, PlaybackShowsTheStatisticsTheMatchShowed) {
  const Recorded& rec = RecordedMatch();
  ASSERT_EQ(rec.run.exit_code, 0) << rec.run.out;
  ASSERT_EQ(rec.frames.count(kLastTick), 1u) << rec.run.out;
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  Range().WriteTo(home + "/maps/range.mapa");
  std::filesystem::copy_file(rec.home + "/demos/stats.vdm", home + "/demos/stats.vdm");
  const ProgramRun played =
      vrltest::RunVrl(dir, home, {"+nosound", "+demo", "stats"}, DrawnEnv(vrltest::TypedScript().Write(dir)));
  ASSERT_EQ(played.exit_code, 0) << played.out;
  ASSERT_TRUE(played.Has("console: Finished playing demo.")) << played.out;
  EXPECT_EQ(played.Count("console: Timelimit hit."), 1) << played.out;
  EXPECT_EQ(StatsReport(played.Lines()), StatsReport(rec.run.Lines())) << played.out;
  const auto frames = vrltest::ReadShots(home);
  ASSERT_EQ(frames.count(kLastTick), 1u) << played.out;
  const vrltest::Frame24& live = rec.frames.at(kLastTick);
  const vrltest::Frame24& shown = frames.at(kLastTick);
  ASSERT_EQ(live.w, 640);
  ASSERT_EQ(shown.w, 640);
  // The right panel: from Width - 240 to the edge, rows 106..427.
  EXPECT_EQ(vrltest::Alike(live, shown, {400, 106, 639, 427}), 1.0);
}

// The statistics records of a demo (their dump lines) and the reasons of
// its end records.
struct EndRecords {
  std::vector<std::string> stats;  // the statistics records' lines
  std::vector<std::string> reasons;
};
EndRecords EndsOf(const std::string& file) {
  EndRecords e;
  for (const std::string& l : DemoDumpLines(file)) {
    if (DumpKind(l) == "DDEMO_PLAYERSTATS") e.stats.push_back(l);
    if (DumpKind(l) == "DDEMO_GAMEEND") e.reasons.push_back(DumpField(l, "reason"));
  }
  return e;
}

// "stoprecord" while the file cannot be written (a folder stands in its
// place) says so and records on; once it can be written, "stoprecord"
// saves a demo that ends with one statistics record per player and one
// end record.
TEST(VrlDemoStats, AStopThatCannotSaveLeavesNoEndRecordsBehind) {
  vrltest::NetHost host;
  ASSERT_TRUE(host.Start("127.0.9.61")) << host.Output();
  const std::string file = host.Home() + "/demos/held.vdm";
  std::filesystem::create_directory(file);
  host.Line("record held");
  ASSERT_TRUE(host.WaitFor("console: recording held.vdm", 30000)) << host.Output();
  EXPECT_EQ(host.Run("stoprecord"),
            std::vector<std::string>{"console: Could not save demo " + file + ": the file cannot be written"});
  std::filesystem::remove(file);
  EXPECT_EQ(host.Run("stoprecord"), std::vector<std::string>{"console: Record is stopped."});
  EXPECT_EQ(host.Run("stoprecord"), std::vector<std::string>{"console: Not recording."});
  EXPECT_EQ(host.Quit(), 0);
  const EndRecords e = EndsOf(file);
  EXPECT_EQ(e.stats.size(), 1u);
  EXPECT_EQ(e.reasons, std::vector<std::string>{"4"});
}

// A server hosting the corridor with `limits` (console lines), and a
// client whose player "gunner" fires the machine gun both ways at the
// server's player "target" and records as `demo`.
struct Duel {
  vrltest::TempDir dir;
  vrltest::NetHost server, client;
  ::testing::AssertionResult Start(const std::string& limits, const std::string& demo, const std::string& ip_server,
                                   const std::string& ip_client) {
    const vrltest::TestMap corridor({
        "####################",
        "#..................#",
        "#..................#",
        "#..................#",
        "#.P......P.......P.#",
        "####################",
    });
    if (!server.Start(ip_server, {}, false)) return ::testing::AssertionFailure() << server.Output();
    corridor.WriteTo(server.Home() + "/maps/arena.mapa");
    server.Line("name target");
    server.Line("warmup 3");
    server.Line(limits);
    server.Line("map arena");
    if (!server.WaitFor("console: Map reborned (test map)", 60000))
      return ::testing::AssertionFailure() << server.Output();
    const std::string script = dir / "gunner.txt";
    std::ofstream(script) << vrltest::FireBothWays(300, 30000);
    if (!client.Start(ip_client, {{"VRL_INPUT_SCRIPT", script}}, false))
      return ::testing::AssertionFailure() << client.Output();
    corridor.WriteTo(client.Home() + "/maps/arena.mapa");
    client.Line("name gunner");
    client.Line("connect " + server.Address().Text());
    if (!server.WaitFor("console: gunner join the game", 30000))
      return ::testing::AssertionFailure() << server.Output() << client.Output();
    client.Line("record " + demo);
    if (!client.WaitFor("console: recording " + demo + ".vdm", 30000))
      return ::testing::AssertionFailure() << client.Output();
    return ::testing::AssertionSuccess();
  }
};

// A client's recording of a match that its machine gun ends: the records
// hold the statistics the client printed at the end, once each, and its
// playback prints them again.
TEST(VrlDemoStats, AClientsRecordingOfAMatchPlaysBackItsStatistics) {
  Duel duel;
  ASSERT_TRUE(duel.Start("fraglimit 1", "duel", "127.0.9.62", "127.0.9.63"));
  ASSERT_TRUE(duel.client.WaitFor("console: Fraglimit hit.", 90000)) << duel.client.Output();
  ASSERT_TRUE(duel.client.WaitFor("console: Record is stopped.", 30000)) << duel.client.Output();
  const Report live = StatsReport(duel.client.Lines());
  EXPECT_EQ(duel.client.Quit(), 0);
  EXPECT_EQ(duel.server.Quit(), 0);
  ASSERT_EQ(live.size(), 2u) << duel.client.Output();
  ASSERT_NE(live.at("gunner").at("Machinegun").substr(0, 2), "0/") << duel.client.Output();

  const std::string file = duel.client.Home() + "/demos/duel.vdm";
  const std::vector<std::string> dump = DemoDumpLines(file);
  const EndRecords e = EndsOf(file);
  ASSERT_EQ(e.stats.size(), 2u);
  EXPECT_EQ(e.reasons, std::vector<std::string>{"3"});
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(DumpKind(dump.back()), "DDEMO_GAMEEND");
  // Records in slot order: the server's player, then the client's.
  EXPECT_EQ(RecordPairs(e.stats[0], live.at("target")), live.at("target"));
  EXPECT_EQ(RecordPairs(e.stats[1], live.at("gunner")), live.at("gunner"));

  // Played back on the fixed clock until a second past the last record.
  const int seconds = std::stoi(dump.back().substr(0, dump.back().find(':')));
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::filesystem::copy_file(file, home + "/demos/duel.vdm");
  const ProgramRun played =
      vrltest::RunVrl(dir, home, {"+nosound", "+demo", "duel"},
                      vrltest::FixedClockEnv(vrltest::TypedScript().Write(dir), (seconds + 2) * 51));
  ASSERT_EQ(played.exit_code, 0) << played.out;
  ASSERT_TRUE(played.Has("console: Finished playing demo.")) << played.out;
  EXPECT_EQ(StatsReport(played.Lines()), live) << played.out;
  // The end's reason, as the client printed it.
  EXPECT_EQ(played.Count("console: Fraglimit hit."), 1) << played.out;
}

// A client records while its player machine-guns the server's player to
// death; the server restarts the map, which ends the client's recording:
// its records hold the frag from before the restart, once each.
TEST(VrlDemoStats, AClientsRecordingEndedByARestartKeepsItsFrags) {
  Duel duel;
  ASSERT_TRUE(duel.Start("fraglimit 0", "frag", "127.0.9.64", "127.0.9.65"));
  ASSERT_TRUE(duel.client.WaitFor("console: target was machinegunned by gunner", 90000)) << duel.client.Output();
  // The frag reaches the client with the players' vitals, sent every
  // second or sooner.
  sleep(3);
  duel.server.Line("restart");
  ASSERT_TRUE(duel.client.WaitFor("console: Record is stopped.", 30000)) << duel.client.Output();
  EXPECT_EQ(duel.client.Quit(), 0);
  EXPECT_EQ(duel.server.Quit(), 0);
  const std::string file = duel.client.Home() + "/demos/frag.vdm";
  const EndRecords e = EndsOf(file);
  ASSERT_EQ(e.stats.size(), 2u);
  EXPECT_EQ(e.reasons, std::vector<std::string>{"4"});
  // Each player's frags as its last vitals record gave them.
  std::map<std::string, std::string> vitals;
  for (const std::string& l : DemoDumpLines(file))
    if (DumpKind(l) == "DDEMO_PLAYERVITALS") vitals[DumpField(l, "player")] = DumpField(l, "frags");
  int frags = 0;
  for (const std::string& l : e.stats) {
    EXPECT_EQ(DumpField(l, "frags"), vitals[DumpField(l, "player")]) << l;
    frags += std::stoi(DumpField(l, "frags"));
  }
  EXPECT_GE(frags, 1) << e.stats[0] << "\n" << e.stats[1];
}

}  // namespace
}  // namespace demo_stats_test
