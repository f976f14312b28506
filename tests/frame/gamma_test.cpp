// Display gamma ramps.
#include "game/frame/gamma.h"

#include <cmath>

#include "frame_fixture.h"

namespace {

using namespace vrl;

// Checks the gamma ramp as plain arithmetic first, then through the frame state. BuildGammaRamp
// raises i/255 to 2.225 minus the value, rounds the result to a level of 0 to 255 and stores it
// times 256 for all three colours. SetGamma, SaveGammaRamp and RestoreGammaRamp are then run with
// gamma switched off and without a window.
TEST(GammaRamp, EndsAreFixedWhateverTheValue) {
  for (float x : {0.0f, 0.5f, 1.0f, 1.1f, 2.0f}) {
    GammaRamp r;
    BuildGammaRamp(x, r);
    EXPECT_EQ(r.red[0], 0) << x;
    EXPECT_EQ(r.red[255], 65280) << x;
    EXPECT_EQ(r.green[128], r.red[128]);
    EXPECT_EQ(r.blue[128], r.red[128]);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(r.red[i] & 0xFF, 0) << i;
  }
}

TEST(GammaRamp, LargerValueIsBrighter) {
  GammaRamp dark, normal, bright;
  BuildGammaRamp(0.0f, dark);    // exponent 2.225
  BuildGammaRamp(1.0f, normal);  // exponent 1.225
  BuildGammaRamp(2.0f, bright);  // exponent 0.225
  EXPECT_LT(dark.red[128], normal.red[128]);
  EXPECT_LT(normal.red[128], bright.red[128]);
  // Entry 128 at exponent 1.225: (128/255)^1.225 x 255 = 109.6 -> 110.
  EXPECT_EQ(normal.red[128], 110 * 256);
  // Here (128/255)^2.225 x 255 = 55.02 rounds to 55, and 55 x 256 = 14080 is stored, about half
  // the normal entry.
  EXPECT_EQ(dark.red[128], static_cast<uint16_t>(std::lround(std::pow(128 / 255.0, 2.225) * 255) * 256));
}

class Gamma : public vrltest::FrameTest {};

TEST_F(Gamma, NoGammaKeepsEverythingUntouched) {
  Frame().NoGamma = 1;
  SetGamma(2.0f);
  EXPECT_EQ(Frame().CurrentRamp.red[128], 0);
  SaveGammaRamp();
  EXPECT_EQ(Frame().GammaSaved, 0);
}

TEST_F(Gamma, WithoutADisplayTheValueIsKept) {
  SetGamma(0.5f);
  EXPECT_FLOAT_EQ(Frame().GammaValue, 0.5f);
  GammaRamp expect;
  BuildGammaRamp(0.5f, expect);
  EXPECT_EQ(Frame().CurrentRamp.red[100], expect.red[100]);
  SaveGammaRamp();  // no window: nothing to read
  EXPECT_EQ(Frame().GammaSaved, 0);
  RestoreGammaRamp();
}

}  // namespace
