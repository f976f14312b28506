// The frame routine, Tmainform.DXTimerTimer: one game tick of 20 ms. The
// tick prologue stamps the time, clears and begins the scene, steps the glow
// oscillators, polls input and the music; then either a menu frame or a game
// frame runs, each a list of named steps in their fixed order.
#pragma once

namespace vrl {

void DXTimerTimer();

// The two kinds of tick after the prologue (exposed for tests).
void MenuTick();
void GameFrame();

// The game frame's steps of the layers above the frame: the demos'
// periodic and due records after the HUD, the plug-in's frame, and the
// peers' player states with the send queue after the console is drawn.
void DemoStep();
void BotStep();
void NetworkStep();

}  // namespace vrl
