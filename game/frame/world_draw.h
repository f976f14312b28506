// The world's drawing: the tiled background, the map grid cell by cell
// (walls, item cells with their pick-ups, jump pads, flag bases, domination
// points, hazard marks), and the liquids and water-illusion areas over the
// players. The same pass advances the per-cell animations and runs the
// respawn countdown of every item cell, so each step runs in full with every
// renderer back end, the null one included; only the pixels differ.
#pragma once
#include <cstdint>

namespace vrl {

struct PowerImage;
struct WorldDrawCall;  // game/world/objects/combat.h

struct WorldDrawState {
  uint8_t MadnessAngle = 0;
  // The map's palette texture was loaded by "loadbrickpallette" rather
  // than by the map (brickreplace then leaves it in use).
  uint8_t PaletteFromCommand = 0;
};
WorldDrawState& WorldDraw();

void DrawBackground();
void DrawMapCells();
// Background, effect layer 0, then the cell pass (the frame's world step).
void DrawWorld();
// One drawing call of a world object (rockets, gibs, beams...): world
// positions are moved by the view offset, screen positions drawn as they are.
void DrawWorldImage(const WorldDrawCall& call);
// Lava and water cells and the water-illusion areas, over players and objects.
void DrawLiquids();
// Fun modes: blood rain (before the particle update), magic level.
void BloodRainStep();
void MagicLevelTick();

void ResetWorldDraw();  // tests

}  // namespace vrl
