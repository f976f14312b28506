// The railgun's trail: drawn by the rail object in its live frame and in
// every frame of its dying phase, from the shot's start (x, y) to where its
// trace stopped (endx, endy), fading over railtrailtime frames. With
// r_fx_rail on it is a textured band that scrolls with the clock; off, one
// of four line styles, three of them sine waves wound around the line.
#pragma once
#include <cstdint>

namespace vrl {

struct TMonoSprite;

// Draws the trail of a rail object once for this frame.
void DrawRailTrail(TMonoSprite& obj);

// The trail colour ($BBGGRR, no alpha) of a rail colour: 1 red, 2 green,
// 3 yellow, 4 blue, 5 cyan, 6 magenta, 7 white, 8 black. A colour outside
// 1..8 (from a message or a demo) is held to the nearest end.
uint32_t RailTrailColour(int rail_colour);
// The trail's alpha at an age, for the fade setting and trail time: never
// below 0, even when railtrailtime was lowered while the trail ran.
uint8_t RailTrailAlpha(int age, int trail_time, bool progressive);

// A sine wave of amplitude A and frequency F wound around the segment,
// drawn as at most 1100 short lines; pieces not wholly inside the render
// surface are skipped.
void DrawSineLine(uint32_t colour, float amplitude, float frequency, float x1, float y1, float x2, float y2);
float SegmentLength(float x1, float y1, float x2, float y2);

}  // namespace vrl
