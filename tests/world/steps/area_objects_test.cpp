// Teleports, push and pain areas, area teleports, door triggers and the
// trix arena finish with its saved record.
#include "game/world/steps/area_objects.h"

#include <filesystem>
#include <fstream>

#include "game/protocol/protocol.h"
#include "game/world/items/map_objects.h"
#include "game/world/map/map_search.h"
#include "tests/common/test_dir.h"
#include "tests/world/fixtures/item_fixture.h"

namespace itemtest {
namespace {

using vrl::Tplayer;
using vrl::TSpecialObject;
namespace sobj = vrl::sobj;

// Places areas and steps them by hand. Coordinates given to Area and AddObject are cells of 32 by
// 16 pixels, while AddPlayer takes pixels: x = 4 * 32 + 16 is the middle of column 4.
class AreaTest : public ItemTest {
 protected:
  static int SlotOf(const TSpecialObject& o) { return static_cast<int>(&o - vrl::SpecialObjs().SpecialObjects); }
  // Runs the objects' step only and no player physics, so a changed speed or position comes from
  // an object. SpecialObjectMax is the last slot in use, hence the inclusive bound.
  static void Frame() {
    auto& so = vrl::SpecialObjs();
    for (int i = 0; i <= so.SpecialObjectMax; ++i)
      if (so.SpecialObjects[i].active == 1) vrl::SpecialObjectThink(i);
  }
  static TSpecialObject& Area(uint8_t type, uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    TSpecialObject& a = AddObject(type, x, y);
    // Push areas and triggers keep their size in other fields than the pain, teleport and finish
    // areas. The size has to be written through the pair that belongs to the type.
    if (type == vrl::SOBJ_AREA_PUSH || type == vrl::SOBJ_TRIGGER) {
      sobj::LengthX(a) = w;
      sobj::LengthY(a) = h;
    } else {
      sobj::AreaLengthX(a) = w;
      sobj::AreaLengthY(a) = h;
    }
    return a;
  }
};

TEST_F(AreaTest, ATeleportMovesItsOwnPlayersToTheTarget) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  TSpecialObject& t = AddObject(vrl::SOBJ_TELEPORT, 4, 10);
  sobj::TeleportGotoX(t) = 15;
  sobj::TeleportGotoY(t) = 5;
  Tplayer& right = AddPlayer("right", 4 * 32 + 16, 150, 3);
  right.dx = 3;
  Tplayer& remote = AddPlayer("remote", 4 * 32 + 20, 150, 4);
  remote.remote = 1;
  Frame();
  EXPECT_DOUBLE_EQ(right.x, 15 * 32 + 16);
  EXPECT_DOUBLE_EQ(right.y, 5 * 16 - 8);
  // Running right, the player leaves with half its speed: 3 becomes 1.5.
  EXPECT_DOUBLE_EQ(right.dx, 1.5);
  EXPECT_DOUBLE_EQ(remote.x, 4 * 32 + 20);  // its own program moves it
  // Both flashes belong to the one player moved here; the remote player standing in the same
  // portal adds none.
  EXPECT_EQ(CountObjects("flash"), 2);
  const auto m = All(Rec().to_all, vrl::MMP_TELEPORT);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_FALSE(m[0]->acknowledged);
  // After the kind come four words, low byte first, with the corners of the two cells in pixels: 4
  // * 32 = 128 and 10 * 16 = 160 for the portal, 15 * 32 = 480 (0xE0, 1) and 5 * 16 = 80 for the
  // target.
  EXPECT_EQ(m[0]->data, (std::vector<uint8_t>{0x2C, 128, 0, 160, 0, 0xE0, 1, 80, 0}));
  // Running left keeps the whole speed.
  Tplayer& left = AddPlayer("left", 4 * 32 + 16, 150, 5);
  left.dx = -3;
  Frame();
  EXPECT_DOUBLE_EQ(left.dx, -3);
  EXPECT_DOUBLE_EQ(left.x, 15 * 32 + 16);
  EXPECT_GE(Rec().draws.size(), 4u);  // the portal and its animation, each frame
}

// Each target has one coordinate inside the map and one far outside, so x and y are both put to
// the test. p and q stand where a valid target would have moved them.
TEST_F(AreaTest, TeleportTargetsOutsideTheMapDoNothing) {
  TSpecialObject& t = AddObject(vrl::SOBJ_TELEPORT, 4, 10);
  sobj::TeleportGotoX(t) = 65535;
  sobj::TeleportGotoY(t) = 5;
  TSpecialObject& a = Area(vrl::SOBJ_AREA_TELEPORT, 8, 10, 1, 1);
  sobj::AreaGotoX(a) = 3;
  sobj::AreaGotoY(a) = 40000;
  Tplayer& p = AddPlayer("p", 4 * 32 + 16, 150, 3);
  Tplayer& q = AddPlayer("q", 8 * 32 + 16, 168, 4);
  Frame();
  EXPECT_DOUBLE_EQ(p.x, 4 * 32 + 16);
  EXPECT_DOUBLE_EQ(q.x, 8 * 32 + 16);
  EXPECT_EQ(CountObjects("flash"), 0);
}

TEST_F(AreaTest, AnAreaTeleportFlashesWhereThePlayerWas) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  TSpecialObject& a = Area(vrl::SOBJ_AREA_TELEPORT, 8, 10, 2, 1);
  sobj::AreaGotoX(a) = 2;
  sobj::AreaGotoY(a) = 3;
  Tplayer& p = AddPlayer("p", 8 * 32 + 40, 168, 4);
  Frame();
  EXPECT_DOUBLE_EQ(p.x, 2 * 32 + 16);
  EXPECT_DOUBLE_EQ(p.y, 3 * 16 - 8);
  const auto m = All(Rec().to_host, vrl::MMP_TELEPORT);
  ASSERT_EQ(m.size(), 1u);
  // The message names the place the player left, x = 296 less 16, and not the corner of the area
  // at 256, which is what a plain teleport sends.
  EXPECT_EQ(Word(m[0]->data, 1), 8 * 32 + 40 - 16);
  EXPECT_EQ(Word(m[0]->data, 3), 168);
}

TEST_F(AreaTest, APushAreaPushesEveryWaitFramesAndActivatesPerPlayer) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  TSpecialObject& push = Area(vrl::SOBJ_AREA_PUSH, 2, 10, 3, 2);
  push.wait = 5;
  sobj::Direction(push) = 2;
  sobj::Pushspeed(push) = 30;
  push.target = 6;
  TSpecialObject& door = AddObject(vrl::SOBJ_DOOR, 12, 4);  // normally open: each activation shuts it
  sobj::DoorLength(door) = 1;
  sobj::Orientation(door) = 2;
  door.targetname = 6;
  sobj::DoorWait(door) = 50;
  Tplayer& a = AddPlayer("a", 3 * 32, 170, 3);
  Tplayer& b = AddPlayer("b", 4 * 32, 170, 4);
  b.dy = -2;
  Frame();
  // Pushspeed is in tenths: 30 gives 3.0. Direction 2 sets only the sideways speed, so b keeps its
  // dy of -2.
  EXPECT_DOUBLE_EQ(a.dx, 3.0);
  EXPECT_DOUBLE_EQ(b.dx, 3.0);
  EXPECT_DOUBLE_EQ(b.dy, -2.0);
  // One push frame with two players inside activates the target twice, and each activation of the
  // door is sent.
  EXPECT_EQ(All(Rec().to_all, vrl::MMP_OBJCHANGESTATE).size(), 2u);
  a.dx = b.dx = 0;
  // With a wait of 5 the push of frame 1 is followed by four idle frames, and frame 6 pushes
  // again. The speeds were zeroed to make that visible.
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_DOUBLE_EQ(a.dx, 0.0);
  Frame();
  EXPECT_DOUBLE_EQ(a.dx, 3.0);
}

TEST_F(AreaTest, GibsArePushedInPlaybackToo) {
  vrl::Match().DemoPlaying = 1;
  TSpecialObject& push = Area(vrl::SOBJ_AREA_PUSH, 2, 10, 3, 2);
  sobj::Direction(push) = 1;
  sobj::Pushspeed(push) = 50;
  vrl::TMonoSprite* gib = vrl::FindFreeObject();
  *gib = vrl::TMonoSprite{};
  // Fill this slot before asking for the next one: a fresh sprite counts as live, so the second
  // FindFreeObject returns a different slot.
  gib->objname = "gib";
  gib->x = 100;
  gib->y = 170;
  // A corpse in the same place is not a gib: the area leaves it alone
  // (its slot is left free, so nothing else moves it).
  vrl::TMonoSprite* corpse = vrl::FindFreeObject();
  *corpse = *gib;
  corpse->objname = "corpse";
  corpse->dead = vrl::kObjFree;
  Tplayer& p = AddPlayer("p", 3 * 32, 170, 3);
  Frame();
  // Direction 1 is up: 50 tenths become -5.0. The player in the same area keeps its speed, since
  // playback moves players itself.
  EXPECT_DOUBLE_EQ(gib->dy, -5.0);
  EXPECT_DOUBLE_EQ(corpse->dy, 0.0);
  EXPECT_DOUBLE_EQ(p.dy, 0.0);
}

TEST_F(AreaTest, AnAlwaysOnPainAreaHurtsAtItsInterval) {
  TSpecialObject& pain = Area(vrl::SOBJ_AREA_PAIN, 2, 10, 3, 2);
  sobj::Damage(pain) = 10;
  sobj::Dmginterval(pain) = 10;
  Tplayer& p = AddPlayer("p", 3 * 32, 170, 3);
  Tplayer& away = AddPlayer("away", 12 * 32, 170, 4);
  Frame();
  EXPECT_EQ(p.health, 90);
  // The first hit came at once in frame 1. Frames 2 to 10 are the pause, and frame 11 takes the
  // next 10 points.
  for (int i = 0; i < 9; ++i) Frame();
  EXPECT_EQ(p.health, 90);
  Frame();
  EXPECT_EQ(p.health, 80);
  EXPECT_EQ(away.health, 100);
  EXPECT_EQ(CountObjects("blood"), 2);
}

TEST_F(AreaTest, ANamedPainAreaHurtsOnlyAfterActivationFor100Frames) {
  TSpecialObject& pain = Area(vrl::SOBJ_AREA_PAIN, 2, 10, 3, 2);
  sobj::Damage(pain) = 10;
  sobj::Dmginterval(pain) = 30;
  pain.targetname = 4;
  sobj::Activetime(pain) = 40;  // a map load's value runs down without ticks
  Tplayer& p = AddPlayer("p", 3 * 32, 170, 3);
  // Long enough for the 40 left in Activetime to run out, so the hit after ActivateTargets cannot
  // come from the loaded value.
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_EQ(p.health, 100);
  vrl::ActivateTargets(4);
  Frame();
  EXPECT_EQ(p.health, 90);
  // Together with the frame before, this reaches frame 121, where a fifth tick would fall if the
  // area were still active. Its 100 frames are over by then.
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_EQ(p.health, 60);  // ticks at frames 1, 31, 61, 91, then idle
  EXPECT_EQ(sobj::Activetime(pain), 0);
  // Clients never hurt.
  vrl::ActivateTargets(4);
  // The role changes after the activation, so the area is running and only the role keeps the
  // player from being hurt.
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  Frame();
  EXPECT_EQ(p.health, 60);
}

TEST_F(AreaTest, ADoorTriggerCountsItsLockDown) {
  TSpecialObject& t = AddObject(vrl::SOBJ_DOORTRIGGER, 3, 3);
  sobj::Locktime(t) = 2;
  vrl::Match().DemoPlaying = 1;
  Frame();
  Frame();
  // One frame more than the lock lasts: the count stops at 0 and does not go below.
  Frame();
  EXPECT_EQ(sobj::Locktime(t), 0);
}

// A trix run about to end: 83 seconds and 7 frames on the clock, and a finish area over columns 10
// and 11. Runner stands inside it, so a single Frame triggers the finish.
class TrixFinishTest : public AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    vrl::Vars().gametype = vrl::GT_TRIXARENA;
    vrl::MapInfo().MapFileName = "ta1";
    vrl::MatchFlow().GameSeconds = 83;
    vrl::MatchFlow().GameFrames = 7;
    Area(vrl::SOBJ_AREA_TRICKARENA_END, 10, 10, 2, 2);
  }
  static Tplayer& Runner() { return AddPlayer("^1Bob", 10 * 32 + 10, 170, 3); }
  // Leaves a finished recording under the temporary name that saving a record looks for. The
  // content lets a test tell this recording from a later one. The returned path ends in a slash,
  // ready for a file name.
  static std::string MakeTemp(const std::string& dir) {
    std::filesystem::create_directories(dir + "/demos");
    std::ofstream(dir + "/demos/temp.vdm") << "recording";
    return dir + "/demos/";
  }
};

TEST_F(TrixFinishTest, TheFinishIsRefusedDuringWarmUp) {
  vrl::Match().warmupleft = 100;
  Tplayer& p = Runner();
  Frame();
  EXPECT_EQ(LastLine(), "Rare zevev doesnt works in warmup.");
  // The refusal costs 10 health, and the run goes on.
  EXPECT_EQ(p.health, 90);
  EXPECT_TRUE(Rec().end_reasons.empty());
}

TEST_F(TrixFinishTest, TheFinishEndsTheRunAndSavesTheRecord) {
  vrltest::TempDir dir;
  const std::string demos = MakeTemp(dir.Path());
  vrl::MapSearch().BaseDir = dir.Path();
  // Saving is set up by three things here: this setting, a running recording and the temp file
  // from MakeTemp.
  vrl::Vars().trixmasta = 1;
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Rec().recording = true;
  Runner();
  Frame();
  // The finish line, the match end's blank line, then the saved record.
  EXPECT_EQ(vrl::ConsoleHistoryLine(2), "^1Bob ^7^nfinished the level. Time: 01:23.7");
  // The player's name enters the file name without its colour code and in lower case, and the
  // clock's colon and dot become underscores.
  EXPECT_EQ(LastLine(), "demo saved as \"myrecords_ta1_01_23_7s_bob.vdm\"");
  EXPECT_EQ(Rec().end_reasons, std::vector<uint8_t>{4});
  EXPECT_TRUE(std::filesystem::exists(demos + "myrecords_ta1_01_23_7s_bob.vdm"));
  // The recording is moved to its new name, not copied.
  EXPECT_FALSE(std::filesystem::exists(demos + "temp.vdm"));
  const auto m = All(Rec().to_all, vrl::MMP_TRIXFINISH);
  ASSERT_EQ(m.size(), 1u);
  // Behind the kind stand the 7 frames, the runner's id 3 as a word and the 83 seconds as a word,
  // both low byte first.
  EXPECT_EQ(m[0]->data, (std::vector<uint8_t>{0x46, 7, 3, 0, 83, 0}));
  EXPECT_EQ(All(Rec().records, vrl::DDEMO_TRIXFINISH).size(), 1u);
  // The match is over: the area does nothing more.
  Frame();
  EXPECT_EQ(Rec().end_reasons.size(), 1u);
}

TEST_F(TrixFinishTest, TheRecordNameIsSafeAndNeverReplacesAFile) {
  vrltest::TempDir dir;
  const std::string game = dir.Path() + "/MyGame";
  const std::string demos = MakeTemp(game);
  vrl::MapSearch().BaseDir = dir.Path();
  vrl::MapSearch().GameDir = game;  // the recording went to the game directory
  vrl::MapInfo().MapFileName = "../Up";
  // Slashes and dots are dropped and capitals lowered in both names: "../Up" gives "up" and
  // "A/b.c" gives "abc". With them left in, the map name would lead out of the demos directory.
  EXPECT_EQ(vrl::SaveTrixRecord(game, "01:23", 7, "A/b.c"), "myrecords_up_01_23_7s_abc.vdm");
  EXPECT_TRUE(std::filesystem::exists(game + "/demos/myrecords_up_01_23_7s_abc.vdm"));
  // A second run with the same time keeps the first record.
  std::ofstream(demos + "temp.vdm") << "second";
  // An empty result means nothing was saved. The existing record keeps its content, and the new
  // recording stays behind as temp.vdm.
  EXPECT_EQ(vrl::SaveTrixRecord(game, "01:23", 7, "A/b.c"), "");
  std::ifstream first(demos + "myrecords_up_01_23_7s_abc.vdm");
  std::string text;
  first >> text;
  EXPECT_EQ(text, "recording");
  EXPECT_TRUE(std::filesystem::exists(demos + "temp.vdm"));
  // Without a recording nothing is touched.
  EXPECT_EQ(vrl::SaveTrixRecord(dir.Path(), "00:01", 1, "x"), "");
}

// Minutes are not capped at two digits and there are no hours: 6001 seconds are 100 minutes and 1
// second.
TEST(TrixClock, MinutesAndSecondsWithLeadingZeros) {
  EXPECT_EQ(vrl::TrixFinishClock(83), "01:23");
  EXPECT_EQ(vrl::TrixFinishClock(5), "00:05");
  EXPECT_EQ(vrl::TrixFinishClock(600), "10:00");
  EXPECT_EQ(vrl::TrixFinishClock(6001), "100:01");
}

}  // namespace
}  // namespace itemtest
