/*
 * Computes how far each wall brick is shrunk while a new map appears. StartBrickEffect sets the
 * insets and the front, StepBrickEffect moves them once a frame, and a BrickPainter turns a copy
 * of that state into the corners of each brick. A painter must be made anew for each pass, because
 * its copy does not see later steps.
 */
#include "game/frame/brick_effect.h"

#include "common/game_math.h"
#include "game/frame/camera.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_state.h"
#include "game/world/map/map_grid.h"

namespace vrl {

namespace {

constexpr float kStartInsetY = 9, kStartInsetX = 17, kFrontSpeed = 16;

}  // namespace

BrickEffectState& BrickEffect() {
  static BrickEffectState s;
  return s;
}

void ResetBrickEffectState() { BrickEffect() = BrickEffectState{}; }

void StartBrickEffect() {
  auto& fx = BrickEffect();
  fx.BrickFxInsetY = kStartInsetY;
  fx.BrickFxInsetX = kStartInsetX;
  fx.BrickFxMode = static_cast<uint8_t>(Random(3));
  if (!MapIsOneScreen()) fx.BrickFxMode = 2;
  fx.BrickFxStopped = 0;
  // No blood drips of the previous map remain.
  ElementEngine().Clear();
  if (fx.BrickFxMode == 0) {
    fx.BrickFxFront = static_cast<float>(kCellWidth * Grid().bricks_x);
    fx.BrickFxSpeed = kFrontSpeed;
  } else if (fx.BrickFxMode == 1) {
    fx.BrickFxFront = 0;
    fx.BrickFxSpeed = kFrontSpeed;
  }
}

void StepBrickEffect() {
  auto& fx = BrickEffect();
  // The insets run down from 9 and 17, and a brick is hidden while they are at least 8 or 16: in
  // mode 2 the third step, at 7.5 and 14, is the first to show bricks.
  if (fx.BrickFxInsetY > 0) fx.BrickFxInsetY -= 0.5f;
  if (fx.BrickFxInsetX > 0) fx.BrickFxInsetX -= 1;
  const float right = static_cast<float>(kCellWidth * Grid().bricks_x);
  if (fx.BrickFxMode == 0 && fx.BrickFxFront > 0) fx.BrickFxFront -= fx.BrickFxSpeed;
  if (fx.BrickFxMode == 1 && fx.BrickFxFront < right) fx.BrickFxFront += fx.BrickFxSpeed;
  if (fx.BrickFxFront < 0) fx.BrickFxFront = 0;
}

void ResetBrickEffect() {
  auto& fx = BrickEffect();
  if (fx.BrickFxStopped) return;
  fx.BrickFxStopped = 1;
  fx.BrickFxInsetY = 0;
  fx.BrickFxInsetX = 0;
}

void DrawBrick(const PowerImage& img, int x, int y, int pattern, uint32_t effect) {
  BrickPainter().Draw(img, x, y, pattern, effect);
}

// per_column_ is worked out from fx_, which works because the class declares fx_ before it.
BrickPainter::BrickPainter()
    : fx_(BrickEffect()),
      view_x_(Camera().ViewOffsetX),
      per_column_(!fx_.BrickFxStopped && fx_.BrickFxSpeed != 0 && (fx_.BrickFxMode == 0 || fx_.BrickFxMode == 1)),
      graph_(Frame().PowerGraph) {
  if (!per_column_) hidden_ = !Insets(view_x_, iv_, ih_);
}

bool BrickPainter::Insets(int x, int& iv, int& ih) const {
  float v = fx_.BrickFxInsetY, h = fx_.BrickFxInsetX;
  if (!fx_.BrickFxStopped) {
    // x - ViewOffsetX is the brick's map x. A front that never moves
    // (speed 0) keeps the vertical inset, as mode 2 does.
    const float map_x = static_cast<float>(x - view_x_);
    if (fx_.BrickFxSpeed != 0) {
      // With the front at 320, a brick at map x 256 gets 64 / 16 = 4 pixels, and one at 128 gets
      // 12 and stays hidden. Bricks the front has passed come out negative and are raised to 0
      // below.
      if (fx_.BrickFxMode == 0) v = (fx_.BrickFxFront - map_x) / fx_.BrickFxSpeed;
      if (fx_.BrickFxMode == 1) v = (map_x - fx_.BrickFxFront) / fx_.BrickFxSpeed;
    }
    if (v < 0) v = 0;
    if (h < 0) h = 0;
    if (v >= 8 || h >= 16) return false;
  }
  iv = Round32(v);
  ih = Round32(h);
  return true;
}

}  // namespace vrl
