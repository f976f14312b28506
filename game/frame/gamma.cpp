/*
 * Builds brightness ramps and sets them on the display; SaveGammaRamp must run before the first
 * SetGamma, or the ramp put back later would be the game's own.
 */
#include "game/frame/gamma.h"

#include <cmath>

#include "common/game_math.h"
#include "game/frame/frame_state.h"

namespace vrl {

void BuildGammaRamp(float x, GammaRamp& ramp) {
  // A higher x gives a smaller exponent and a brighter picture: 1.1 gives 1.125, and 1.225 gives a
  // straight line.
  const float e = static_cast<float>(2.5 - static_cast<double>(x) - 0.25 - 0.025);
  for (int i = 0; i < 256; ++i) {
    int64_t v = Round(std::pow(i / 255.0, static_cast<double>(e)) * 255.0);
    if (v > 255) v = 255;
    if (v < 0) v = 0;
    const auto entry = static_cast<uint16_t>(v * 256);
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
  }
}

void SaveGammaRamp() {
  auto& f = Frame();
  if (f.NoGamma) return;
  f.SavedGammaRamp = GammaRamp{};
  f.GammaSaved = ReadGammaRamp(f.PowerGraph.Window(), f.SavedGammaRamp) ? 1 : 0;
}

void RestoreGammaRamp() {
  auto& f = Frame();
  if (f.NoGamma || !f.GammaSaved) return;
  WriteGammaRamp(f.PowerGraph.Window(), f.SavedGammaRamp);
}

void SetGamma(float x) {
  auto& f = Frame();
  if (f.NoGamma) return;
  f.GammaValue = x;
  BuildGammaRamp(x, f.CurrentRamp);
  WriteGammaRamp(f.PowerGraph.Window(), f.CurrentRamp);
}

}  // namespace vrl
