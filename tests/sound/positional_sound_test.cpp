// PlaySoundAt: who hears a sound, with which pan and volume, on scrolling
// maps and on one-screen maps.
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/players/players.h"
#include "tests/sound/sound_fixture.h"

namespace vrltest {
namespace {

struct Camera {
  int bricks_x = 100, bricks_y = 100;     // a scrolling map
  int offset_x = -1000, offset_y = -500;  // screen = world + offset
};
Camera g_camera;

class PositionalSoundTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    g_camera = Camera{};
    auto& h = vrl::SoundToFrame();
    h.ScreenWidth = [] { return 640; };
    h.ScreenHeight = [] { return 480; };
    h.GetViewOffset = [](int& x, int& y) {
      x = g_camera.offset_x;
      y = g_camera.offset_y;
    };
    SetFollowed(true);
    SetMapSize(g_camera.bricks_x, g_camera.bricks_y);
    vrl::WorldToSound().PlaySoundAt = vrl::SoundPlayAt;
    vrl::Sound().SoundEnabled = 1;
    for (int id = 1; id <= vrl::kMaxSoundId; ++id) vrl::Sound().Samples[id] = id;  // every id loaded
  }
  // The camera follows slot 0; a listener stands there or nobody does.
  static void SetFollowed(bool on) {
    vrl::ResetPlayers();
    if (on) {
      vrl::Tplayer t;
      t.objname = "player";
      t.name = "listener";
      ASSERT_EQ(vrl::RegisterPlayer(t), 0);
    }
    vrl::MatchFlow().FollowedPlayer = 0;
  }
  static void SetMapSize(int x, int y) {
    vrl::Grid().bricks_x = static_cast<uint8_t>(x);
    vrl::Grid().bricks_y = static_cast<uint8_t>(y);
  }
  // The world position dx, dy pixels from the centre of the screen.
  static double WorldX(double dx) { return dx + 320 - g_camera.offset_x; }
  static double WorldY(double dy) { return dy + 240 - g_camera.offset_y; }
};

struct PanCase {
  const char* what;
  double dx, dy;
  uint8_t channelapproach, stereo, reverse;
  int pan;  // -1: not played
};

TEST_F(PositionalSoundTest, PanAndCullingOnScrollingMap) {
  const PanCase cases[] = {
      {"at the listener", 0, 0, 8, 1, 0, 127},
      {"300 right, divisor 5", 300, 0, 8, 1, 0, 187},
      {"300 left", -300, 0, 8, 1, 0, 67},
      {"edge of hearing right", 450, 0, 8, 1, 0, 217},
      {"edge of hearing below", 0, 350, 8, 1, 0, 127},
      {"beyond hearing right", 451, 0, 8, 1, 0, -1},
      {"500 right: not played", 500, 0, 8, 1, 0, -1},
      {"beyond hearing left", -451, 0, 8, 1, 0, -1},
      {"beyond hearing above", 0, -351, 8, 1, 0, -1},
      {"far below", 100, 400, 8, 1, 0, -1},
      {"divisor 3 clamps right", 449, 0, 1, 1, 0, 255},
      {"divisor 3 clamps left", -449, 0, 1, 1, 0, 0},
      {"divisor 13 (approach 30)", 260, 0, 30, 1, 0, 147},
      {"truncates toward zero", -9, 0, 8, 1, 0, 126},
      {"half rounds to even", 8.5, 0, 1, 1, 0, 129},
      {"reversed stereo mirrors", 300, 0, 8, 1, 1, 68},
      {"reversed at far left", -449, 0, 1, 1, 1, 255},
      {"stereo off is centred", 300, 0, 8, 0, 0, 127},
      {"stereo off, left", -300, 0, 8, 0, 0, 127},
  };
  for (const PanCase& c : cases) {
    SCOPED_TRACE(c.what);
    fake_->plays.clear();
    vrl::Vars().s_channelapproach = c.channelapproach;
    vrl::Vars().s_stereo = c.stereo;
    vrl::Vars().s_reversestereo = c.reverse;
    vrl::PlaySoundAt(vrl::SND_ROCKET, WorldX(c.dx), WorldY(c.dy));
    if (c.pan < 0) {
      EXPECT_TRUE(fake_->plays.empty());
    } else {
      ASSERT_EQ(fake_->plays.size(), 1u);
      EXPECT_EQ(fake_->plays[0].handle, vrl::SND_ROCKET);
      EXPECT_EQ(fake_->plays[0].pan, c.pan);
      EXPECT_EQ(fake_->plays[0].volume, 250);
    }
  }
}

TEST_F(PositionalSoundTest, VolumeScalesAndZeroSilences) {
  const struct {
    uint8_t volume;
    int channel_volume;
  } cases[] = {{100, 250}, {3, 7}, {1, 2}, {50, 125}, {0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    fake_->plays.clear();
    vrl::Vars().volume = c.volume;
    vrl::PlaySoundAt(vrl::SND_EXPL, 0, 0);
    if (c.channel_volume < 0) {
      EXPECT_TRUE(fake_->plays.empty());
    } else {
      ASSERT_EQ(fake_->plays.size(), 1u);
      EXPECT_EQ(fake_->plays[0].volume, c.channel_volume);
    }
  }
}

// Conditions that decide between the positioned and the fixed-screen branch.
TEST_F(PositionalSoundTest, FixedScreenBranch) {
  struct Case {
    const char* what;
    int bricks_x, bricks_y;
    uint8_t cameratype;
    bool followed;
    double x, y;
    int pan;
  };
  const Case cases[] = {
      // One-screen map: panned by x - 320, never culled.
      {"one-screen map, right", 20, 30, 1, true, 500, 100, 163},
      {"one-screen map, left", 20, 30, 1, true, 20, 100, 67},
      {"one-screen map, far right, clamped", 20, 30, 1, true, 2000, 100, 255},
      {"one-screen map, unpositioned", 20, 30, 1, true, 0, 0, 127},
      {"one-screen map, no followed player", 20, 30, 1, false, 320, 100, 127},
      // A map 20 x 30 in the other order is not one screen.
      {"30 x 20 map culls", 30, 20, 1, true, 5000, 5000, -1},
      // Fixed camera: the fixed-screen branch.
      {"camera fixed", 100, 100, 0, true, 420, 50, 147},
      // x or y exactly 0 on a scrolling map: the fixed-screen branch.
      {"x = 0", 100, 100, 1, true, 0, 300, 63},
      {"y = 0", 100, 100, 1, true, 420, 0, 147},
      {"unpositioned", 100, 100, 1, false, 0, 0, 127},
      {"negative x", 100, 100, 1, true, -80, 300, 47},
      // The positioned branch needs the followed player.
      {"no followed player", 100, 100, 1, false, 1320, 740, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_->plays.clear();
    SetMapSize(c.bricks_x, c.bricks_y);
    SetFollowed(c.followed);
    vrl::Vars().cameratype = c.cameratype;
    vrl::PlaySoundAt(vrl::SND_TALK, c.x, c.y);
    if (c.pan < 0) {
      EXPECT_TRUE(fake_->plays.empty());
    } else {
      ASSERT_EQ(fake_->plays.size(), 1u);
      EXPECT_EQ(fake_->plays[0].pan, c.pan);
    }
  }
  // Without stereo an unpositioned and a fixed-screen sound are centred too.
  vrl::Vars().s_stereo = 0;
  SetMapSize(20, 30);
  fake_->plays.clear();
  vrl::PlaySoundAt(vrl::SND_TALK, 600, 100);
  ASSERT_EQ(fake_->plays.size(), 1u);
  EXPECT_EQ(fake_->plays[0].pan, 127);
}

TEST_F(PositionalSoundTest, RefusedAndSilentCases) {
  // Sound switched off: nothing reaches the library.
  vrl::Sound().SoundEnabled = 0;
  vrl::PlaySoundAt(vrl::SND_EXPL, 0, 0);
  EXPECT_TRUE(fake_->plays.empty());
  EXPECT_EQ(fake_->refused_plays, 0);
  vrl::Sound().SoundEnabled = 1;
  // Ids outside the table are never played; a missing sample is a refused call.
  vrl::PlaySoundAt(vrl::kMaxSoundId + 1, 0, 0);
  vrl::PlaySoundAt(-3, 0, 0);
  EXPECT_TRUE(fake_->plays.empty());
  vrl::Sound().Samples[vrl::SND_HIT] = 0;
  vrl::PlaySoundAt(vrl::SND_HIT, 0, 0);
  EXPECT_TRUE(fake_->plays.empty());
  EXPECT_EQ(fake_->refused_plays, 1);
  // A model sound id beyond 255 plays its own sample.
  vrl::PlaySoundAt(300, 0, 0);
  ASSERT_EQ(fake_->plays.size(), 1u);
  EXPECT_EQ(fake_->plays[0].handle, 300);
  // Non-finite positions never reach the integer pan.
  fake_->plays.clear();
  vrl::PlaySoundAt(vrl::SND_HIT + 1, std::nan(""), 5);
  ASSERT_EQ(fake_->plays.size(), 1u);
  EXPECT_EQ(fake_->plays[0].pan, 127);
}

}  // namespace
}  // namespace vrltest
