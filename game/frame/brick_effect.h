// The entrance of a new map's wall bricks: after a map load every wall
// brick is drawn shrunk toward its centre and grows to its full 32 x 16,
// either all together (mode 2) or, on a map of exactly one screen, in a
// wave that sweeps across from the right (mode 0) or from the left
// (mode 1). The world pass draws every wall brick through DrawBrick.
#pragma once
#include <cstdint>

#include "game/platform/power_graph.h"

namespace vrl {

struct BrickEffectState {
  uint8_t BrickFxStopped = 1;  // 1: off; bricks drawn with the insets as they stand
  uint8_t BrickFxMode = 0;     // 0 sweep from the right, 1 from the left, 2 all together
  float BrickFxInsetY = 0;     // pixels cut from top and bottom
  float BrickFxInsetX = 0;     // pixels cut from left and right
  float BrickFxFront = 0;      // map x of the sweeping front
  float BrickFxSpeed = 0;      // pixels the front moves per frame
};
BrickEffectState& BrickEffect();

// After every map load (once the view is fitted) and by "warp".
void StartBrickEffect();
// Once per game frame, also while stopped.
void StepBrickEffect();
// Stops a running effect with the bricks at full size (free camera, a view
// fitted on a surface that is not 640 wide).
void ResetBrickEffect();
// One wall brick with its top-left corner at screen (x, y).
void DrawBrick(const PowerImage& img, int x, int y, int pattern, uint32_t effect);

// DrawBrick for a pass over many bricks: the effect's state, the view
// offset and the renderer are read once, when the painter is made. Nothing
// drawn during the pass steps the effect or moves the view.
class BrickPainter {
 public:
  BrickPainter();
  void Draw(const PowerImage& img, int x, int y, int pattern, uint32_t effect) const;

 private:
  // The insets of a brick at screen x; false when the brick is not drawn.
  bool Insets(int x, int& iv, int& ih) const;

  BrickEffectState fx_;
  int32_t view_x_;
  // Unless a moving front sets each brick's inset by its column, every
  // brick has the same insets: then they are worked out once.
  bool per_column_;
  bool hidden_ = false;  // the same insets hide every brick
  int iv_ = 0, ih_ = 0;
  TPowerGraph& graph_;
};

inline void BrickPainter::Draw(const PowerImage& img, int x, int y, int pattern, uint32_t effect) const {
  int iv = iv_, ih = ih_;
  if (per_column_ ? !Insets(x, iv, ih) : hidden_) return;
  graph_.TexQuad(img, x + ih, y + iv, x + 32 - ih, y + iv, x + 32 - ih, y + 16 - iv, x + ih, y + 16 - iv, pattern,
                 effect);
}

void ResetBrickEffectState();  // tests

}  // namespace vrl
