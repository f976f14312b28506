// The maps come alive in the running program: cell effects, special map
// objects and dropped items, each shown on a small map the test builds.
// Console words bound to keys run at chosen ticks of the input script
// ("objdump" and "sobjdump" list what is in play; "cl_avidemo" captures).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>

#include "bmp_pixels.h"
#include "run_program.h"
#include "tests/world/map/map_builder.h"

namespace {

using vrltest::ProgramRun;
using vrltest::ShotsOf;
using vrltest::TestMap;

// The test arena: 20 x 15 cells, walls around, a neutral respawn point at
// (2, 13) on the floor. A player there stands with feet in row 13, centre
// in row 12 and head in row 11.
TestMap ItemsArena() {
  TestMap m = TestMap::Boxed(20, 15);
  m.Code(2, 13, 34);
  return m;
}

struct Play {
  TestMap map = ItemsArena();
  std::string script;    // input script lines
  std::string console;   // lines on standard input (run at the start)
  std::string autoexec;  // lines run before the map starts
  int ticks = 100;
  std::string video = "null";
};

struct Played {
  ProgramRun run;
  std::string home;
  std::vector<std::string> captures;  // paths of captured frames, in order
};

Played RunPlay(const Play& p, const vrltest::TempDir& dir) {
  Played out;
  out.home = vrltest::CopyBase(dir);
  p.map.WriteTo(out.home + "/maps/itemtest.mapa");
  std::ofstream(out.home + "/autoexec.cfg") << p.autoexec;
  const std::string script = dir / "input.txt";
  std::ofstream(script) << "# scripted input\n" << p.script;
  out.run = vrltest::RunVrl(dir, out.home, {"+nosound", "+map", "itemtest"},
                            {{"VRL_VIDEO", p.video},
                             {"VRL_FIXED_CLOCK", "1"},
                             {"VRL_SEED", "7"},
                             {"VRL_INPUT_SCRIPT", script},
                             {"VRL_QUIT_AFTER", std::to_string(p.ticks)}},
                            p.console);
  for (int n = 0;; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/%04d.bmp", n);
    if (!std::filesystem::exists(out.home + name)) break;
    out.captures.push_back(out.home + name);
  }
  return out;
}

// A key held from one tick to another.
std::string Hold(const char* key, int from, int to) {
  return std::to_string(from) + " key down " + key + "\n" + std::to_string(to) + " key up " + key + "\n";
}
// A bound key pressed at a tick (runs its console line then).
std::string Press(const char* key, int tick) { return Hold(key, tick, tick + 1); }

int CountPrefix(const ProgramRun& r, const std::string& prefix) {
  int n = 0;
  for (const auto& l : r.Lines()) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// Plays the same map twice, without and with the object under test that
// `build` adds when asked, and counts in each run the deaths in a death
// area the player can only reach through that object.
std::array<int, 2> WrongPlaceDeathsWithoutAndWith(const std::function<void(Play&, bool)>& build) {
  std::array<int, 2> deaths{};
  for (int with = 0; with < 2; ++with) {
    vrltest::TempDir dir;
    Play p;
    build(p, with != 0);
    const Played r = RunPlay(p, dir);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.out;
    deaths[with] = r.run.Count("console: player was in the wrong place.");
  }
  return deaths;
}
constexpr std::array<int, 2> kOnlyWithTheObject{0, 1};

TEST(VrlItems, LavaBurnsAndKills) {
  vrltest::TempDir dir;
  Play p;
  p.map.Code(2, 12, 31);
  p.ticks = 400;
  const Played r = RunPlay(p, dir);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  EXPECT_GE(r.run.Count("console: player does flip in lava."), 1) << r.run.out;
}

TEST(VrlItems, ADeathAreaKillsWithItsLine) {
  vrltest::TempDir dir;
  Play p;
  p.map.Code(2, 12, 33);
  p.ticks = 60;
  const Played r = RunPlay(p, dir);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  EXPECT_EQ(r.run.Count("console: player was in the wrong place."), 1) << r.run.out;
}

// Water over the whole arena (the respawn cell aside): the player's head is
// under water from the start. The air lasts 250 frames; from then on every
// clock second (51 frames) takes 16 to 19 points, and the twelfth such second
// (tick 867 with this seed) ends 100 health and 100 warm-up armour. Drowning
// from the first second on would end them near tick 612. With water only at
// his feet he breathes and never drowns.
TEST(VrlItems, WaterDrownsOnlyOnceTheAirRunsOut) {
  const struct {
    bool head_under;
    int ticks;
    bool drowned;
  } cases[] = {{true, 800, false}, {true, 900, true}, {false, 1500, false}};
  for (const auto& c : cases) {
    vrltest::TempDir dir;
    Play p;
    for (int x = 1; x <= 18; ++x)
      for (int y = c.head_under ? 1 : 13; y <= 13; ++y)
        if (x != 2 || y != 13) p.map.Code(x, y, 32);
    p.ticks = c.ticks;
    const Played r = RunPlay(p, dir);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    EXPECT_EQ(r.run.Count("console: player sank like a rock.") >= 1, c.drowned)
        << c.head_under << " " << c.ticks << "\n"
        << r.run.out;
  }
}

// A weapon lies in the cell the player stands in. After the warm-up
// (3 seconds) he takes it at once, stands still while it comes back after
// its respawn time and takes it again, then fires everything he has until
// the one-minute time limit prints the statistics. A weapon gives 10 rounds
// when the player has fewer and one round more when he already owns it:
// the rocket launcher (back every 1000 frames) is taken three times before
// the firing starts (12 rockets), the railgun (1500 frames) twice (11).
TEST(VrlItems, AWeaponItemGivesItsRoundsAndComesBackAfterItsTime) {
  const struct {
    uint8_t code;
    const char* key;
    const char* command;
    const char* label;
    int fire_from;
    int shots;
  } cases[] = {{3, "4", "weapon4", "Rocket L", 2200, 12}, {5, "6", "weapon6", "Railgun", 1700, 11}};
  for (const auto& c : cases) {
    vrltest::TempDir dir;
    Play p;
    p.map.Code(2, 12, c.code);
    p.autoexec = "warmup 3\ntimelimit 1\n";
    p.console = std::string("bind ") + c.key + " " + c.command + "\n";
    p.script = Press(c.key, c.fire_from - 20) + std::to_string(c.fire_from) + " button down 1\n3150 button up 1\n";
    p.ticks = 3215;
    const Played r = RunPlay(p, dir);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    ASSERT_EQ(r.run.Count("console: timelimit hit."), 1) << r.run.out;
    EXPECT_EQ(ShotsOf(r.run, c.label), c.shots) << c.label << "\n" << r.run.out;
  }
}

// An ammunition box adds its 50 machine-gun rounds at each taking. The player
// stands on the box and fires from the start of the match; each time the gun
// runs dry he holds the gauntlet until the box is back (every 1000 frames)
// and the bound key takes the machine gun again. Against a run without the
// box, the shots fired before the time limit differ by the three boxes taken
// (ticks 160, 1160 and 2160): 150.
TEST(VrlItems, AnAmmunitionBoxAddsItsRoundsEachTime) {
  int shots[2];
  for (int with_box = 0; with_box < 2; ++with_box) {
    vrltest::TempDir dir;
    Play p;
    if (with_box) p.map.Code(2, 12, 8);
    p.autoexec = "warmup 3\ntimelimit 1\n";
    p.console = "bind 1 weapon1\n";
    p.script = "160 button down 1\n3100 button up 1\n";
    for (const int tick : {1200, 2200}) p.script += Press("1", tick);
    p.ticks = 3215;
    const Played r = RunPlay(p, dir);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    ASSERT_EQ(r.run.Count("console: timelimit hit."), 1) << r.run.out;
    shots[with_box] = ShotsOf(r.run, "Machinegun");
    ASSERT_GT(shots[with_box], 0) << r.run.out;
  }
  EXPECT_EQ(shots[1] - shots[0], 150) << shots[0] << " " << shots[1];
}

// A band of death area high above the floor: only a player thrown up by
// the jump pad on the way reaches it.
TEST(VrlItems, AJumpPadThrowsThePlayerUp) {
  const auto deaths = WrongPlaceDeathsWithoutAndWith([](Play& p, bool with_pad) {
    for (int x = 3; x <= 9; ++x)
      for (int y = 2; y <= 7; ++y) p.map.Code(x, y, 33);
    if (with_pad) p.map.Code(4, 13, 38);
    p.script = Hold("rightarrow", 5, 40);
    p.ticks = 120;
  });
  EXPECT_EQ(deaths, kOnlyWithTheObject);
}

// The door's state word (closed) as sobjdump lists it at the ticks the
// bound key is pressed.
TEST(VrlItems, AButtonOpensItsDoorAndTheDoorClosesAfterItsWait) {
  for (int with_button = 0; with_button < 2; ++with_button) {
    vrltest::TempDir dir;
    Play p;
    p.map.Object(3, 10, 5, {{6, 3}, {10, 100}, {12, 1}, {16, 0}});  // door: lenght 3, wait 100, targetname 1
    if (with_button) p.map.Object(2, 2, 13, {{10, 10}, {14, 1}});   // button at the spawn: wait 10, target 1
    p.console = "bind f8 sobjdump\n";
    p.script = Hold("rightarrow", 2, 30) + Press("f8", 50) + Press("f8", 250);
    p.ticks = 260;
    const Played r = RunPlay(p, dir);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    std::vector<std::string> closed;
    for (const auto& l : r.run.Lines())
      if (l.rfind("console: ddd[0].target:=", 0) == 0) closed.push_back(l.substr(24));
    const std::vector<std::string> expected =
        with_button ? std::vector<std::string>{"0;", "1;"} : std::vector<std::string>{"1;", "1;"};
    EXPECT_EQ(closed, expected) << r.run.out;
  }
}

// The teleport's target lies in a death area far from the player's way.
TEST(VrlItems, ATeleportMovesThePlayerToItsTarget) {
  const auto deaths = WrongPlaceDeathsWithoutAndWith([](Play& p, bool with_teleport) {
    p.map.Code(15, 5, 33);
    if (with_teleport) p.map.Object(1, 5, 13, {{6, 15}, {8, 6}});  // goto (15, 6)
    p.script = Hold("rightarrow", 5, 60);
    p.ticks = 100;
  });
  EXPECT_EQ(deaths, kOnlyWithTheObject);
}

// The player stands still; a push area to the right carries him into a
// death area.
TEST(VrlItems, APushAreaPushes) {
  const auto deaths = WrongPlaceDeathsWithoutAndWith([](Play& p, bool with_push) {
    p.map.Code(16, 12, 33);
    if (with_push)  // lenght_x 14, lenght_y 3, wait 1, direction right, speed 7 px a frame
      p.map.Object(5, 1, 11, {{6, 14}, {8, 3}, {10, 1}, {16, 2}, {20, 70}});
    p.ticks = 150;
  });
  EXPECT_EQ(deaths, kOnlyWithTheObject);
}

// 50 damage every `dmginterval` frames on 100 health and 100 warm-up
// armour: the fourth tick kills, 150 frames after the first at an interval
// of 50, while at an interval of 100 the player still lives then.
TEST(VrlItems, APainAreaHurtsAtItsInterval) {
  const struct {
    uint16_t interval;
    int ticks;
    int deaths;
  } cases[] = {{50, 120, 0}, {50, 260, 1}, {100, 260, 0}};
  for (const auto& c : cases) {
    vrltest::TempDir dir;
    Play p;
    // dmg 50, always on, lenght_y 3, dmginterval, lenght_x 3
    p.map.Object(6, 1, 11, {{8, 50}, {16, 3}, {18, c.interval}, {20, 3}});
    p.ticks = c.ticks;
    const Played r = RunPlay(p, dir);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    EXPECT_EQ(r.run.Count("console: player died in pain."), c.deaths) << c.interval << " " << c.ticks;
  }
}

// Two local players share the one respawn point. The first takes the
// rocket launcher in hand and walks into a pain area against a wall; his
// weapon drops where he dies. The second walks there later and takes it;
// objdump lists the lying weapon before and after.
TEST(VrlItems, ADeathDropsTheWeaponAndASecondPlayerTakesIt) {
  for (int second_walks = 0; second_walks < 2; ++second_walks) {
    vrltest::TempDir dir;
    Play p;
    p.map.Code(17, 1, 3);  // a rocket launcher on the map: the warm-up hands it out
    p.map.Object(6, 5, 11, {{8, 10}, {16, 3}, {18, 5}, {20, 2}});  // 10 damage every 5 frames
    for (int y = 11; y <= 13; ++y) p.map.Code(7, y, 54);
    p.autoexec = "sv_testplayer2 1\n";
    p.console = "bind 4 weapon4\nbind f8 objdump\n";
    p.script = Press("4", 10) + Hold("rightarrow", 15, 90) + Press("f8", 400) + Press("f8", 520);
    if (second_walks) p.script += Hold("D", 420, 500);
    p.ticks = 530;
    const Played r = RunPlay(p, dir);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    EXPECT_GE(r.run.Count("console: player died in pain."), 1) << r.run.out;
    EXPECT_EQ(CountPrefix(r.run, "console: weapon #"), second_walks ? 1 : 2) << r.run.out;
  }
}

// Dropped items drawn where they lie. The player walks right at tick 3050
// into a pain area against a wall and dies there; a frame is captured well
// after the death, when the blood is gone (no corpses, no blood drips). Run
// against a baseline in which he dies holding the machine gun (dropped by
// nobody) with no powerup on the map (a taken item leaves no ghost), the
// picture differs around the place of death, and only there: the rocket
// launcher he held, or the quad damage he took on the way (its cell first
// fills 1500 to 2990 frames after the map start), lies drawn on the floor.
TEST(VrlItems, DroppedWeaponsAndPowerupsAreDrawnWhereTheyLie) {
  enum Carry { kNothing, kRocketLauncher, kQuad };
  auto play = [](Carry carry, vrltest::Frame24& frame) {
    vrltest::TempDir dir;
    Play p;
    p.map.Code(17, 1, 3);  // a rocket launcher on the map: the warm-up hands it out
    if (carry == kQuad) p.map.Code(4, 12, 26);
    p.map.Object(6, 5, 11, {{8, 10}, {16, 3}, {18, 5}, {20, 2}});  // 10 damage every 5 frames
    for (int y = 11; y <= 13; ++y) p.map.Code(7, y, 54);
    p.autoexec = "corpsetime 0\nr_massacre 0\nr_alphaitemsrespawn 0\ncl_avimode 1\n";
    p.console = "bind 4 weapon4\nbind f7 cl_avidemo\n";
    p.script = Hold("rightarrow", 3050, 3150) + Press("f7", 3400) + Press("f7", 3403);
    if (carry == kRocketLauncher) p.script = Press("4", 3000) + p.script;
    p.ticks = 3410;
    p.video = "soft";
    const Played r = RunPlay(p, dir);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    ASSERT_GE(r.run.Count("console: player died in pain."), 1) << r.run.out;
    ASSERT_FALSE(r.captures.empty()) << r.run.out;
    ASSERT_TRUE(vrltest::LoadBmp24(r.captures.front(), frame));
  };
  vrltest::Frame24 baseline;
  ASSERT_NO_FATAL_FAILURE(play(kNothing, baseline));
  for (const Carry carry : {kRocketLauncher, kQuad}) {
    vrltest::Frame24 frame;
    ASSERT_NO_FATAL_FAILURE(play(carry, frame));
    ASSERT_EQ(frame.w, baseline.w);
    ASSERT_EQ(frame.h, baseline.h);
    // The pain area spans columns 6..7 (x 192..255), the floor's top is at
    // y 224; the HUD's rows below y 400 are not compared.
    int near = 0, far = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < frame.w; ++x) {
        if (frame.At(x, y) == baseline.At(x, y)) continue;
        (x >= 150 && x < 240 && y >= 170 && y < 230 ? near : far) += 1;
      }
    EXPECT_GT(near, 100) << carry;
    EXPECT_EQ(far, 0) << carry;
  }
}

}  // namespace
