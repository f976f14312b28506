// The HUD: the followed player's status over the world — the icon HUD
// (weapon, health and armour icons with large digits) or, when it is hidden,
// the numbers of the classic status bar; the frag box; the capture-the-flag
// and domination indicators; the teammate panel; powerup timers; the name
// label; the weapon bar; and the same status for a second local player at
// the left edge. Positions are laid out for 640 x 480 and scaled to the
// render surface by ScaleX and ScaleY; some sit at fixed pixel offsets from
// the surface's edges.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

struct Tplayer;

// State the HUD and the status bars keep or read.
struct HudState {
  uint8_t BarFlash1 = 0, BarFlash2 = 0;  // pick-up flash counters (0 off, 1..15 running)
  uint8_t ShowStats = 0;                 // the end-of-match statistics are up
  int16_t StatsSlideX = 0;               // left edge of the right statistics panel
  int16_t StatsSlide2X = 0;              // right edge of the left statistics panel
  uint8_t ShowNickTimer = 0;             // seconds of automatic name labels after a restart
  std::string RecordingName;             // the demo being recorded, for the recording label
  // The flag states and the owners of the domination points come from
  // the flag and domination rules (Ctf() and Dom() of the world).
};
HudState& Hud();

// The statistics page: taken down, or slid in from both sides (the end of
// a match).
void HideStatsPage();
void ShowStatsPage();
// The status bar of local player 1 or 2 (`which`) blinks.
void FlashStatusBar(int which);

// A restart: the statistics page goes down and, with autoshownick, the
// name labels show for a few seconds.
void MapRestarted();

// The 640 x 480 layout on the render surface, rounded halves to even.
int ScaleX(double x);
int ScaleY(double y);

// Whether the icon HUD shows (ch_hudvisible; 1: unless the map is exactly
// one screen, 20 x 30 bricks, with cameratype 0).
bool HudVisible();
// One frame of a status bar's pick-up flash (which: 1 or 2).
void HudBlinkTick(int which);

void DrawHud();
// The teammate panel; gives the height of its rows (0 when nothing is drawn).
int DrawTeamBar();
void DrawCtfFlags();
void DrawDomPoints();

// Tints of the teammate panel and the menus (red in the low byte).
extern const uint32_t PanelColors[17];

// The pieces of the HUD's choices, for the drawing and for tests.
// Digit colours ($AABBGGRR without alpha) of the icon HUD.
uint32_t HudHealthColour(int32_t health, uint32_t frame_time);
uint32_t HudArmourColour(int32_t armour);
uint32_t HudAmmoColour(uint8_t refire);
// Ammunition of the player's current weapon (0 for the gauntlet).
int HudAmmo(const Tplayer& p);
// The powerup patterns the player has, in stacking order (0 regeneration,
// 1 quad, 2 battle suit, 3 flight, 4 haste, 5 invisibility); gives the count.
int HudPowerups(const Tplayer& p, int patterns[6]);
// Height above the status bar of the name label: 17 for a dead player, else
// 16 above the highest powerup timer (timers sit at 17, 33, 49, ...).
int NameLabelOffset(const Tplayer& p);
// The side whose colour the style-2 domination icon takes: 0 blue, 1 red,
// or 2 (nobody's colour) when neither side owns more points.
int DomLeadingSide(const uint8_t owners[3]);
// The weapons on a weapon bar, in drawing order: the followed player's from
// the BFG down to the gauntlet (leftward), the second player's from the
// gauntlet up (rightward). Gives the count.
int WeaponBarOrder(const Tplayer& p, bool second, int weapons[9]);

// Geometry of the teammate panel of a style (1..3), for c rows with the
// widest name m.
struct TeamBarLayout {
  int width = 0, height = 0, left = 0, top = 0, row_step = 0;
};
TeamBarLayout TeamBarGeometry(int style, int rows, int widest_name, bool has_locations);

void ResetHud();  // tests

}  // namespace vrl
