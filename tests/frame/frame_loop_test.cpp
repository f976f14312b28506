// The frame's own steps of a tick: the glow oscillators, the animation
// phases, the player control order and the capture file names.
#include "game/frame/frame_loop.h"

#include <vector>

#include "frame_fixture.h"
#include "game/frame/frame_capture.h"
#include "game/platform/power_timer.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "tests/common/allocation_counter.h"
#include "tests/common/test_dir.h"

namespace {

using namespace vrl;

// The inherited SetUp resets world and frame before each test, so the exact values expected below
// count steps from a fresh state.
class FrameLoop : public vrltest::FrameTest {};

TEST_F(FrameLoop, GlowOscillatorsTurnFirstThenClimbIntoTheirRange) {
  auto& f = Frame();
  // The first step only reverses direction at 0, so the value holds. The mirror is 405 minus the
  // value, which keeps it in 150..255 too.
  StepGlow();
  EXPECT_EQ(f.GlowValue, 0u);
  EXPECT_EQ(f.GlowMirror, 405u);
  EXPECT_EQ(f.Glow2Value, 0u);
  StepGlow();
  EXPECT_EQ(f.GlowValue, 5u);
  EXPECT_EQ(f.Glow2Value, 2u);
  // Fifty steps of 5 lift the value from 5 to 255, the upper turning point.
  for (int i = 0; i < 50; ++i) StepGlow();
  EXPECT_EQ(f.GlowValue, 255u);
  StepGlow();  // turns
  EXPECT_EQ(f.GlowValue, 255u);
  StepGlow();
  EXPECT_EQ(f.GlowValue, 250u);
  EXPECT_EQ(f.GlowMirror, 155u);
  // The second oscillator stays on even values within 200..254 once it
  // has climbed into that range.
  for (int i = 0; i < 100; ++i) StepGlow();
  // Both start outside the range, so the first sample replaces them. A sweep of 200..254 by twos
  // takes 27 steps, so 500 steps reach both ends repeatedly.
  uint32_t lo = 1000, hi = 0;
  for (int i = 0; i < 500; ++i) {
    StepGlow();
    lo = std::min(lo, f.Glow2Value);
    hi = std::max(hi, f.Glow2Value);
    EXPECT_EQ(f.Glow2Value % 2, 0u);
    EXPECT_EQ(f.Glow2Mirror, 455u - f.Glow2Value);
    EXPECT_GE(f.GlowValue, 150u);
    EXPECT_LE(f.GlowValue, 255u);
  }
  EXPECT_EQ(lo, 200u);
  EXPECT_EQ(hi, 254u);
}

TEST_F(FrameLoop, AnimationPhases) {
  auto& f = Frame();
  std::vector<int> flag, dom;
  // Index i holds the state after i + 1 steps: flag[38] follows step 39, and 39 / 3 = 13.
  for (int i = 0; i < 45; ++i) {
    StepAnimationPhases();
    flag.push_back(f.FlagAnimFrame);
    dom.push_back(f.DomAnimPhase);
  }
  EXPECT_EQ(flag[0], 0);
  EXPECT_EQ(flag[1], 0);
  EXPECT_EQ(flag[2], 1);   // every third frame
  EXPECT_EQ(flag[41], 0);  // 13 wraps to 0 after 14 steps
  EXPECT_EQ(flag[38], 13);
  EXPECT_EQ(dom[0], 1);
  EXPECT_EQ(dom[1], 2);
  EXPECT_EQ(dom[2], 0);
}

TEST_F(FrameLoop, PlayerControlRunsSlotsSevenDownToZero) {
  // Being static, the list can be used by the lambda without a capture, but it outlives the test
  // body and so is cleared first.
  static std::vector<int> slots;
  slots.clear();
  Tplayer p;
  RegisterPlayer(p);
  RegisterPlayer(p);
  RegisterPlayer(p);
  // Leaves a gap between slots 0 and 2 that the control pass must skip.
  RemovePlayer(1);
  BotPort().NormalizeBotAngle = [](int slot) { slots.push_back(slot); };
  PlayerControl();
  EXPECT_EQ(slots, (std::vector<int>{2, 0}));
}

TEST(CaptureNames, AtLeastFourDigits) {
  EXPECT_EQ(CaptureNumber(0), "0000");
  EXPECT_EQ(CaptureNumber(42), "0042");
  EXPECT_EQ(CaptureNumber(9999), "9999");
  EXPECT_EQ(CaptureNumber(12345), "12345");
}

TEST(CaptureNames, EncodersRefuseShortPictures) {
  std::vector<uint8_t> out;
  // A 2 by 2 picture needs 12 bytes at three per pixel.
  EXPECT_FALSE(EncodeBmp(std::vector<uint8_t>(5), 2, 2, out));
  EXPECT_FALSE(EncodeJpeg(std::vector<uint8_t>(5), 2, 2, out));
  // An empty picture is refused even though its buffer size matches.
  EXPECT_FALSE(EncodeBmp({}, 0, 0, out));
  ASSERT_TRUE(EncodeBmp(std::vector<uint8_t>(3 * 3 * 3, 0x7F), 3, 3, out));
  EXPECT_EQ(out.size(), 14u + 40u + 3u * 12u);  // rows padded to 4 bytes
}

}  // namespace
