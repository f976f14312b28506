// The text overlays of a match, drawn over the world, the players and the
// HUD near the end of the game frame: the map information, the spectator's
// following label, the four message lines, the match clock, the frame-rate
// and object counters, the statistics page, the scoreboard while its key is
// held, the in-game (Esc) menu, and the notice of an interrupted
// connection. The message lines' display times count down here, so these
// steps run with every back end.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrl {

// The game type and map, then the limits, while MapInfoTimer runs.
void DrawMapInformation();
// "Free Fly", "Following: " + name or "No players to follow".
void DrawFollowingLabel();
// The four message lines; their display times count down.
void DrawMessageLines();
// The elapsed match time at the top right (after the warm-up).
void DrawClock();
// net_showbandwidth: the endpoint's rates in and out and the length of its
// acknowledgement list.
void DrawBandwidth();
// "Recording " and the demo's name at the top while a demo is recorded and
// message line 0 is free (ch_showrecordinglabel).
void DrawRecordingLabel();
// drawfps: the frame-rate counter and its text.
void DrawFrameRate();
// drawnumobjects: objects, particles and blood elements of this frame.
void DrawObjectCounts();
// The statistics page while it is up, then the scoreboard while its key is
// held and the console is closed.
void DrawEndScreens();
// The Esc menu: its panel and rows, the highlighted row in brackets.
void DrawGameMenu();
// The running vote and its seconds left, with the keys to vote while this
// program's player has not; a server cancels the vote in its last second.
void DrawVoteLine();
// A joining client waiting for the game state: "AWAITING GAME STATE".
void DrawAwaitingGameState();
// A client whose server went silent: the notice and its pulsing icon.
void DrawConnectionNotice();

// "mm:ss" of elapsed match seconds (minutes keep counting past 59),
// written into out (at least 16 bytes).
void ClockText(int32_t seconds, char* out, size_t size);
// The seconds the clock shows: the server's clock on a client and in the
// playback of a demo a client recorded, else this program's own.
int32_t ShownClockSeconds();
// One call of the frame-rate counter at the tick count `now`.
void FrameRateTick(uint32_t now);

}  // namespace vrl
