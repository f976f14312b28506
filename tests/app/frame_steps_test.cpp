// The effect, marker and HUD steps inside the real game frame on the null
// back end: nothing is drawn, yet every rule they carry runs.
#include "game/app/frame_timer.h"
#include "game/frame/hud.h"
#include "tests/frame/hud_fixture.h"
#include "tests/frame/world_to_frame.h"

namespace vrltest {
namespace {

class FrameSteps : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    StartGraph(vrl::VideoBackend::Null);
    vrltest::InstallWorldToFrame();
    vrl::Frame().InMenu = 0;
  }
};

TEST_F(FrameSteps, NullBackEndRunsEffectsBreathAndStatusBarRules) {
  MakeGrid(20, 30, {28});
  for (int x = 0; x < 20; ++x) vrl::Grid().MapCells[x][3].code = 32;  // water: y 48..63
  vrl::Tplayer t;
  t.x = 100;
  t.y = 75;  // head under water
  t.health = 100;
  t.air = 250;
  const int slot = vrl::RegisterPlayer(t);
  vrl::Tplayer* p = vrl::Player(slot);
  vrl::ControlFrame().WeaponBarTime1 = 3;
  vrl::Hud().BarFlash1 = 1;
  // A short-lived sprite, a long-lived one and a falling particle.
  vrl::PartEngine().AddSprite(vrl::IMG_BULLET_MRK, 10, 50, 50, 87, 0, 0);
  vrl::PartEngine().AddSprite(vrl::IMG_BULLET_MRK, 100000, 50, 50, 87, 0, 0);
  vrl::ParticleEngine().Add(1, 200, 400, 0, 0);
  const double particle_y = vrl::ParticleEngine().Node(vrl::ParticleEngine().Head()).y;

  SetTime(vrl::Frame().FrameTime + 20);  // the next tick
  vrl::GameFrame();

  EXPECT_EQ(vrl::PartEngine().Count(), 1) << "the finished sprite went in the frame's update";
  ASSERT_EQ(vrl::ParticleEngine().Count(), 1);
  EXPECT_GT(vrl::ParticleEngine().Node(vrl::ParticleEngine().Head()).y, particle_y - 1e-9);
  EXPECT_EQ(vrl::ParticleEngine().Node(vrl::ParticleEngine().Head()).age, 1);
  EXPECT_EQ(p->air, 249);
  EXPECT_EQ(vrl::ControlFrame().WeaponBarTime1, 2);
  EXPECT_EQ(vrl::Hud().BarFlash1, 2);
  EXPECT_GT(vrl::Frame().PowerGraph.Counts().textured, 0u) << "draw calls are made and counted";
}

}  // namespace
}  // namespace vrltest
