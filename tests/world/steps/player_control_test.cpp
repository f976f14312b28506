// The player step: local players by their own keys, bots by key bits,
// jumps and the jump timer, crouching, walking limits, death and respawn,
// aim and weapon keys, the deferred trix arena restart, and determinism.
#include <cmath>

#include "game/protocol/sounds.h"
#include "game/world/players/player_physics.h"
#include "game/world/players/players.h"
#include "game/world/steps/player_think.h"
#include "game/world/weapons/weapons.h"
#include "tests/world/fixtures/motion_fixture.h"

namespace vrltest {
namespace {

using vrl::Tplayer;

const std::vector<std::string> kField = {"##############################", "#............................#",
                                         "#............................#", "#............................#",
                                         "#............................#", "#..P.....................P...#",
                                         "#............................#", "##############################"};
constexpr double kControlFloorY = 5 * 16 + 8;  // standing on the bottom border row 7

class ControlTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    LoadRows(kField);
  }
  static Tplayer& Local(int keyset, double x) {
    Tplayer& p = AddPlayer(x, kControlFloorY, static_cast<uint8_t>(keyset - 1), static_cast<uint8_t>(keyset));
    p.groundframes = 255;
    return p;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) vrl::PlayerThinkAll();
  }
};

TEST_F(ControlTest, TwoLocalPlayersMoveIndependently) {
  Tplayer& p1 = Local(1, 200);
  Tplayer& p2 = Local(2, 600);
  Press(kP1Right);
  Press(kP2Left);
  Frames(20);
  EXPECT_GT(p1.x, 200);
  EXPECT_EQ(p1.dir, 1);
  EXPECT_LT(p2.x, 600);
  EXPECT_EQ(p2.dir, 0);
  ReleaseAll();
  // Only the second player's jump key: only it leaves the floor.
  Press(kP2Up);
  Frames(1);
  EXPECT_LT(p2.dy, 0);
  EXPECT_EQ(p1.dy, 0);
  ReleaseAll();
  Press(kP1Up);
  Frames(1);
  EXPECT_LT(p1.dy, 0);
}

TEST_F(ControlTest, WalkingAcceleratesToTheLimit) {
  Tplayer& p = Local(1, 300);
  Press(kP1Right);
  Frames(1);
  // The step of this frame ran before the input: the input's 0.35 is in dx.
  EXPECT_DOUBLE_EQ(p.dx, 0.35);
  EXPECT_DOUBLE_EQ(p.x, 300);
  Frames(30);
  EXPECT_DOUBLE_EQ(p.dx, 3.0);
  // Reverse braking: 0.8 and then 0.35.
  ReleaseAll();
  Press(kP1Left);
  Frames(1);
  EXPECT_DOUBLE_EQ(p.dx, 3.0 - 0.8 - 0.35);
}

TEST_F(ControlTest, CrouchedWalkingLimitIsTwo) {
  Tplayer& p = Local(1, 300);
  Press(kP1Down);
  Press(kP1Right);
  Frames(40);
  EXPECT_EQ(p.crouch, 1);
  EXPECT_FLOAT_EQ(static_cast<float>(p.dx), 2.0f);
  p.haste = 5;
  Frames(10);
  EXPECT_FLOAT_EQ(static_cast<float>(p.dx), 3.0f);
}

TEST_F(ControlTest, BothWalkingKeysStopTheChain) {
  Tplayer& p = Local(1, 300);
  p.jumpchain = 4;
  p.dir = 1;
  Press(kP1Right);
  Press(kP1Left);
  Frames(1);
  EXPECT_EQ(p.jumpchain, 0);
  EXPECT_EQ(p.dir, 3);
  EXPECT_EQ(p.dx, 0);
}

TEST_F(ControlTest, JumpTimerGivesTheHighJumpWithoutSound) {
  struct Case {
    uint8_t jumptimer_before;  // before the frame's countdown
    double dy;
    uint8_t jumptimer_after;
    bool sound;
  };
  const Case cases[] = {
      {0, -2.9, 14, true},   // first jump: sound and the window opens
      {9, -3.0, 14, false},  // within the window: the high jump
      {5, -2.9, 4, false},   // counted down to 4: a plain jump, no restart
      {1, -2.9, 14, true},   // counted down to 0: a fresh jump
  };
  for (const auto& c : cases) {
    vrl::ResetPlayers();
    MRec().sounds.clear();
    Tplayer& p = Local(1, 300);
    p.jumpsound = 777;
    p.jumptimer = c.jumptimer_before;
    Press(kP1Up);
    Frames(1);
    ReleaseAll();
    EXPECT_DOUBLE_EQ(p.dy, c.dy) << int(c.jumptimer_before);
    EXPECT_EQ(p.jumptimer, c.jumptimer_after) << int(c.jumptimer_before);
    bool played = false;
    for (const auto& s : MRec().sounds) played |= s.id == 777;
    EXPECT_EQ(played, c.sound) << int(c.jumptimer_before);
    EXPECT_EQ(p.groundframes, 255);
  }
}

TEST_F(ControlTest, QuickJumpsBuildTheChain) {
  Tplayer& p = Local(1, 300);
  p.groundframes = 2;  // landed two frames ago
  p.jumpchain = 5;
  p.dx = 4;
  p.dir = 1;
  Press(kP1Up);
  Press(kP1Right);
  Frames(1);
  EXPECT_EQ(p.jumpchain, 6);
  EXPECT_FLOAT_EQ(static_cast<float>(p.dy), -2.9f + 1.4f);
}

TEST_F(ControlTest, SwimmingAndFlying) {
  LoadRows({"##########", "#........#", "#WWWWWWWW#", "#WWWWWWWW#", "#WWWWWWWW#", "##########"});
  Tplayer& swimmer = AddPlayer(100, 56, 0, 1);
  swimmer.jumpchain = 3;
  Press(kP1Up);
  Frames(1);
  EXPECT_DOUBLE_EQ(swimmer.dy, -1.5);
  EXPECT_EQ(swimmer.jumpchain, 0);
  ReleaseAll();
  LoadRows(kField);
  vrl::ResetPlayers();
  MRec().sounds.clear();
  Tplayer& flyer = AddPlayer(300, 72, 0, 1);
  flyer.fly = 10;
  Press(kP1Up);
  for (int i = 0; i < 36; ++i) {
    flyer.x = 300;
    flyer.y = 72;
    Frames(1);
    EXPECT_DOUBLE_EQ(flyer.dy, -2.0);
  }
  int flight_sounds = 0;
  for (const auto& s : MRec().sounds) flight_sounds += s.id == vrl::SND_FLIGHT;
  EXPECT_EQ(flight_sounds, 2);  // at most every 35 frames
}

TEST_F(ControlTest, CrouchStaysUnderALowCeiling) {
  LoadRows({"##########", "#........#", "#........#", "#...#....#", "#........#", "#........#", "##########"});
  // Row 3 holds a block; a crouched player under it at row 4 cannot stand.
  Tplayer& p = AddPlayer(4 * 32 + 16, 4 * 16 + 8, 0, 1);
  p.crouch = 1;
  Frames(3);  // no key: stands up only where there is room
  EXPECT_EQ(p.crouch, 1);
  p.x = 7 * 32 + 16;
  Frames(1);
  EXPECT_EQ(p.crouch, 0);
}

TEST_F(ControlTest, DeathAndRespawnByTimerAndByFire) {
  vrl::Vars().forcerespawn = 10;
  Tplayer& p = Local(1, 300);
  p.health = 0;
  Frames(1);
  EXPECT_EQ(p.dead, 1);
  EXPECT_EQ(p.respawntimer, 499);  // 500, counted down in the frame of death
  Frames(498);
  EXPECT_EQ(p.dead, 1);
  Frames(1);  // the 500th frame counting the frame of death
  EXPECT_EQ(p.dead, 0);
  EXPECT_EQ(p.health, 125);
  // Fire held from the 50th frame after the death: respawn two frames later.
  p.health = 0;
  Frames(1);
  Press(kP1Fire);
  Frames(49);  // frames 1..49 after the frame of death
  EXPECT_EQ(p.respawntimer, 450);
  Frames(1);  // frame 50
  EXPECT_EQ(p.respawntimer, 2);
  EXPECT_EQ(p.refire, 25);
  Frames(2);
  EXPECT_EQ(p.dead, 0);
}

TEST_F(ControlTest, ClientAsksTheServerToRespawnAndRepeats) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  Tplayer& p = Local(1, 300);
  p.dead = 1;
  p.respawntimer = 1;
  vrl::ControlFrame().FrameTime = 1000;
  Frames(1);
  ASSERT_EQ(MRec().sent_host.size(), 1u);
  EXPECT_EQ(MRec().sent_host[0], (std::vector<uint8_t>{0x09, static_cast<uint8_t>(p.dxid), 0}));
  EXPECT_EQ(p.ammo[1], 255);
  EXPECT_EQ(p.dead, 1);  // only the server respawns it
  vrl::ControlFrame().FrameTime = 3000;
  Frames(1);
  EXPECT_EQ(MRec().sent_host.size(), 1u);
  vrl::ControlFrame().FrameTime = 4001;
  Frames(1);
  EXPECT_EQ(MRec().sent_host.size(), 2u);
}

TEST_F(ControlTest, BotsSteerByKeyBits) {
  Tplayer& bot = AddPlayer(300, kControlFloorY, 2, 255);
  bot.keys = vrl::kBotLeft | vrl::kBotJump;
  Frames(1);
  EXPECT_LT(bot.dy, 0);
  EXPECT_DOUBLE_EQ(bot.dx, -0.35);
  EXPECT_EQ(bot.dir, 0);
  // Both walking bits: left, then right.
  bot.keys = vrl::kBotLeft | vrl::kBotRight;
  bot.dx = 0;
  Frames(1);
  EXPECT_EQ(bot.dir, 1);
}

TEST_F(ControlTest, FrozenInputWhileTheConsoleIsOpen) {
  Tplayer& p = Local(1, 300);
  vrl::ControlFrame().ConsoleOpen = 1;
  Press(kP1Right);
  Frames(5);
  EXPECT_EQ(p.dx, 0);
  EXPECT_EQ(p.aimx, 380);  // the aim point still follows
  vrl::ControlFrame().ConsoleOpen = 0;
  Frames(1);
  EXPECT_GT(p.dx, 0);
}

TEST_F(ControlTest, MouseAndKeyboardAim) {
  Tplayer& p = Local(1, 300);
  auto& v = vrl::Vars();
  v.sensitivity = 4;
  vrl::PlayerInput().mouse_dy = 12;
  Frames(1);
  EXPECT_DOUBLE_EQ(p.aim, 2);
  v.m_accelerate = 5;
  Frames(1);
  EXPECT_DOUBLE_EQ(p.aim, 5);
  v.m_accelerate = 0;
  v.mousesmooth = 3;
  Frames(1);
  EXPECT_DOUBLE_EQ(p.aim, 5.5);
  vrl::PlayerInput().mouse_dy = -1000;
  v.mousesmooth = 0;
  Frames(1);
  EXPECT_DOUBLE_EQ(p.aim, -100);
  vrl::PlayerInput().mouse_dy = 0;

  // Keyboard look with acceleration: 4 per frame for five frames (six after
  // a downward step), one more every five frames, up to 14.
  v.mouselook = 0;
  v.keybaccelerate = 5;
  TestActionKeys()[vrl::ACT_LOOKUP] = 33;
  TestActionKeys()[vrl::ACT_CENTER] = 34;
  Press(34);
  Frames(1);
  EXPECT_EQ(p.aim, 0);
  ReleaseAll();
  p.aim = 100;
  Press(33);
  std::vector<double> steps;
  for (int i = 0; i < 60; ++i) {
    const double before = p.aim;
    Frames(1);
    steps.push_back(before - p.aim);
    if (p.aim < -50) p.aim = 100;
  }
  EXPECT_EQ(steps[0], 4);
  EXPECT_EQ(steps[5], 4);  // six frames: the first step reset the counter
  EXPECT_EQ(steps[6], 5);
  EXPECT_EQ(steps[59], 14);
}

TEST_F(ControlTest, WeaponSelectionKeys) {
  Tplayer& p = Local(1, 300);
  auto* keys = TestActionKeys();
  keys[vrl::ACT_NEXTWEAPON] = 90;
  keys[vrl::ACT_PREVWEAPON] = 91;
  for (int k = 0; k <= 8; ++k) keys[vrl::ACT_WEAPON0 + k] = 48 + k;
  p.has_mg = 1;
  p.weapon = p.nextweapon = 1;
  // Only gauntlet and machine gun: next goes to the gauntlet.
  Press(90);
  Frames(1);
  EXPECT_EQ(p.nextweapon, 0);
  EXPECT_EQ(p.weaponchange, 10);
  EXPECT_EQ(vrl::ControlFrame().WeaponBarTime1, vrl::Vars().weapbartime);
  ReleaseAll();
  // With a better weapon and gauntletnextweapon 0 the wrap skips the gauntlet.
  vrl::Vars().gauntletnextweapon = 0;
  vrl::Vars().nextwpn_skipempty = 1;
  p.has_rg = 1;
  p.ammo[6] = 10;
  p.ammo[1] = 0;
  p.nextweapon = 6;
  p.weaponchange = 0;
  Press(90);
  Frames(1);
  EXPECT_EQ(p.nextweapon, 1);
  ReleaseAll();
  // Weapon keys: an owned weapon, then one not owned.
  p.weaponchange = 0;
  Press(48 + 6);
  Frames(1);
  EXPECT_EQ(p.nextweapon, 6);
  ReleaseAll();
  p.weaponchange = 0;
  Press(48 + 8);
  Frames(1);
  EXPECT_EQ(p.nextweapon, 6);
  ReleaseAll();
  // The shaft key while holding the shaft: no 10-frame switch.
  p.has_sh = 1;
  p.weapon = p.nextweapon = 5;
  p.weaponchange = 0;
  Press(48 + 5);
  Frames(1);
  EXPECT_EQ(p.nextweapon, 5);
  EXPECT_EQ(p.weaponchange, 0);
}

TEST_F(ControlTest, TrixArenaFinishRestartsAfterTheSlotLoop) {
  vrl::Vars().gametype = 5;
  vrl::Vars().trixmasta = 1;
  vrl::Match().warmupleft = 0;
  Tplayer& a = Local(1, 300);
  Tplayer& b = Local(2, 500);
  b.health = 0;  // slot 1 dies: processed before slot 0
  static int slot0_thinks_before_restart;
  slot0_thinks_before_restart = -1;
  vrl::WorldToConsole().RestartMatch = [] {
    ++MRec().matches_restarted;
    slot0_thinks_before_restart = vrl::Player(0)->dead == 0 ? 1 : 0;
  };
  vrl::PlayerThink(1);
  EXPECT_EQ(vrl::MatchFlow().RestartPending, 1);
  EXPECT_EQ(MRec().matches_restarted, 0);
  vrl::RunPendingRestart();
  ASSERT_EQ(MRec().matches_restarted, 1);
  EXPECT_TRUE(MRec().quiet_lines.empty());
  EXPECT_EQ(vrl::MatchFlow().RestartPending, 0);
  (void)a;
  // Through the whole loop: once, after every slot ran.
  b.dead = 0;
  b.health = 0;
  MRec().matches_restarted = 0;
  Frames(1);
  EXPECT_EQ(MRec().matches_restarted, 1);
  EXPECT_EQ(slot0_thinks_before_restart, 1);
}

// The same seed and the same input give the same positions frame for frame.
std::vector<double> RunMatch(uint32_t seed) {
  vrl::ResetPlayers();
  vrl::ResetGameObjects();
  vrl::ResetSpawns();
  vrl::SetRandomSeed(seed);
  vrl::StartGame();
  for (int i = 0; i < 6; ++i) {
    vrl::Tplayer t;
    t.control = 2;
    t.keyset = 255;
    t.health = 125;
    t.dxid = static_cast<uint16_t>(500 + i);
    const int slot = vrl::RegisterPlayer(t);
    vrl::RespawnPlayer(*vrl::Player(slot), false);
  }
  std::vector<double> trace;
  for (int frame = 0; frame < 400; ++frame) {
    for (int s = 2; s < 8; ++s)
      if (vrl::Tplayer* p = vrl::Player(s)) p->keys = static_cast<uint16_t>(vrl::Random(64));
    vrl::PlayerInput().keys[kP1Right] = (frame / 40) % 2;
    vrl::PlayerInput().keys[kP1Up] = frame % 17 == 0;
    vrl::PlayerInput().keys[kP2Left] = (frame / 25) % 2;
    if (frame == 150) vrl::Player(3)->health = 0;
    vrl::PlayerThinkAll();
    for (int s = 0; s < 8; ++s)
      if (const vrl::Tplayer* p = vrl::Player(s)) {
        trace.push_back(p->x);
        trace.push_back(p->y);
      }
  }
  return trace;
}

TEST_F(ControlTest, SameSeedSamePositions) {
  const auto a = RunMatch(42);
  const auto b = RunMatch(42);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "value " << i;
  const auto c = RunMatch(43);
  EXPECT_NE(a, c);
}

}  // namespace
}  // namespace vrltest

namespace vrltest {
namespace {

TEST_F(MotionTest, InputCodesOfKeysButtonsAndWheel) {
  auto& in = vrl::PlayerInput();
  struct Case {
    uint8_t code;
    int button;  // mouse button index 0..7 that holds it, -1 for none
  };
  const Case buttons[] = {{250, 0}, {251, 1}, {252, 2}, {245, 3}, {246, 4}, {249, 7}};
  for (const auto& c : buttons) {
    for (auto& b : in.mouse_buttons) b = 0;
    EXPECT_FALSE(vrl::IsInputDown(c.code)) << int(c.code);
    in.mouse_buttons[c.button] = 1;
    EXPECT_TRUE(vrl::IsInputDown(c.code)) << int(c.code);
    EXPECT_FALSE(in.keys[c.code]);  // not read from the keyboard
  }
  in.wheel = 1;
  EXPECT_TRUE(vrl::IsInputDown(253));
  EXPECT_FALSE(vrl::IsInputDown(254));
  in.wheel = -1;
  EXPECT_TRUE(vrl::IsInputDown(254));
  in.keys[65] = 1;
  EXPECT_TRUE(vrl::IsInputDown(65));
  EXPECT_FALSE(vrl::IsInputDown(66));
  // An action without a key is never held, whatever code 0 holds.
  in.keys[0] = 1;
  EXPECT_FALSE(vrl::ActionDown(vrl::ACT_CENTER));
  EXPECT_FALSE(vrl::KeysetActionDown(0, vrl::ACT_MOVEUP));
}

TEST_F(MotionTest, StopShaftAnnouncesByRole) {
  Tplayer& p = AddPlayer(100, 100);
  p.dxid = 0x1234;
  p.shafting = 1;
  vrl::StopShaft(0);
  EXPECT_EQ(p.shafting, 0);
  EXPECT_TRUE(MRec().sent_all.empty());
  EXPECT_TRUE(MRec().sent_host.empty());
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  vrl::StopShaft(0);
  ASSERT_EQ(MRec().sent_host.size(), 1u);
  EXPECT_EQ(MRec().sent_host[0], (std::vector<uint8_t>{0x4D, 0x34, 0x12}));
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  MRec().recording = true;
  vrl::StopShaft(0);
  ASSERT_EQ(MRec().sent_all.size(), 1u);
  ASSERT_EQ(MRec().demo.size(), 1u);
  EXPECT_EQ(MRec().demo[0].first, 76);
  vrl::StopShaft(5);  // an empty slot: nothing
  EXPECT_EQ(MRec().sent_all.size(), 1u);
}

TEST_F(MotionTest, WeaponBarTimeByLocalPlayer) {
  Tplayer& p1 = AddPlayer(100, 100, 0, 1);
  Tplayer& p2 = AddPlayer(100, 100, 1, 2);
  vrl::Vars().weapbartime = 90;
  vrl::Vars().p2weapbartime = 40;
  vrl::ShowWeaponBarFor(&p2);
  EXPECT_EQ(vrl::ControlFrame().WeaponBarTime2, 40);
  EXPECT_EQ(vrl::ControlFrame().WeaponBarTime1, 0);
  p1.remote = 1;
  vrl::ShowWeaponBar(0);
  EXPECT_EQ(vrl::ControlFrame().WeaponBarTime1, 0);
  p1.remote = 0;
  vrl::ShowWeaponBar(0);
  EXPECT_EQ(vrl::ControlFrame().WeaponBarTime1, 90);
  vrl::ShowWeaponBar(6);  // empty slot
}

}  // namespace
}  // namespace vrltest
