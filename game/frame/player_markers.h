// Markers over the players and the local players' indicators, as the game
// frame draws them after the world: typing balloons, reward icons, name
// labels and held weapons; the quad damage and moon glows; the crosshairs;
// the small status bars, the breath counters and breath bars, and the
// statistics panels that slide in at the end of a match. The breath
// counters are a game rule kept here: they run with every back end.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;

// Game frame steps, in frame order.
void DrawPlayerLabels();  // balloons, labels, reward icons, held weapons
void DrawPlayerGlows();   // quad and moon glows
void DrawCrosshairs();
void DrawStatusBars();  // status bars, breath counters and bars, statistics panels

// The choices behind the steps, for the drawing and for tests.
// Whether the player's name label is drawn this frame.
bool NameLabelDrawn(const Tplayer& p);
// The crosshair colour word for a colour index 1..8; false for none
// (index 0 or out of range).
bool CrosshairColour(int index, uint32_t& word);
// The quad glow's colour for the player ($AABBGGRR).
uint32_t QuadGlowColour(const Tplayer& p);
// One frame of the player's breath counter.
void BreathTick(Tplayer& p);
// Whether the player's head is under liquid (the crouching test uses the
// upper body).
bool HeadInLiquid(const Tplayer& p);
// One step of a sliding panel edge toward its target in `steps` parts.
uint16_t ApproachEdge(uint8_t steps, double current, double target);

}  // namespace vrl
