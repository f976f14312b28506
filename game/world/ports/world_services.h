// What the game world needs of the layers above it, one table per layer:
// sound, frame, console and menus. The network, the demos and the bot
// plug-in host are reached through their ports (net_port.h, demo_port.h,
// bot_port.h), which the frame and the console share. The world calls
// through these tables; the program's wiring (game/wiring) installs the
// routines. An empty entry does nothing and a query gives the value in
// brackets, so the world runs alone in tests.
#pragma once
#include <cstdint>
#include <string>

#include "common/service_entry.h"

namespace vrl {

struct Tplayer;
struct TMonoSprite;
struct WorldDrawCall;  // combat.h

struct WorldToSoundTable {
  static constexpr const char* kTableName = "WorldToSound";
  // A sound id at a world position (0, 0 = unpositioned).
  VRL_SERVICE(void(int sound, double x, double y), PlaySoundAt);
  // The player's model and skin, with its sheets loaded. [false]
  VRL_SERVICE(bool(Tplayer& player), AssignPlayerModel, false);
};
WorldToSoundTable& WorldToSound();

struct WorldToFrameTable {
  static constexpr const char* kTableName = "WorldToFrame";
  // The frame's FrameTime. [0]
  VRL_SERVICE(uint32_t(), FrameTime, 0u);
  // The render surface's size in pixels (left as given while empty; callers
  // start from 640 x 480).
  VRL_SERVICE(void(int& width, int& height), RenderSurfaceSize);
  VRL_SERVICE(void(int& x, int& y), GetViewOffset);  // ViewOffsetX, ViewOffsetY
  VRL_SERVICE(void(int x, int y), SetViewOffset);
  // Pattern size of a texture slot; 0 x 0 for a missing image.
  VRL_SERVICE(void(int slot, int& width, int& height), ImagePatternSize);
  // One line added to the console window (standard output and the log).
  VRL_SERVICE(void(const std::string& line), ConsoleWindowLine);
  VRL_SERVICE(void(), HideStatsPage);  // the statistics page is taken down
  // The end of a match raises the statistics page: ShowStats 1, its right
  // panel's edge at the surface's width and its left panel's at 0.
  VRL_SERVICE(void(), ShowStatsPage);
  // The overtime banner for its 200 frames; a playback's names the minutes
  // of its record (recorded_minutes), a game's its own setting (below 0).
  VRL_SERVICE(void(int recorded_minutes), ShowOvertimeBanner);
  // The pick-up flash of a local player's status bar (1 the first local
  // player, 2 the second).
  VRL_SERVICE(void(int which), StartBarFlash);
  // The flag animation frame 0..13 of the frame loop. [0]
  VRL_SERVICE(uint8_t(), FlagAnimFrame, uint8_t{0});
  // The brick entrance effect: started after a map load, stopped when the
  // view is fitted to a surface wider than 640.
  VRL_SERVICE(void(), StartBrickEffect);
  VRL_SERVICE(void(), ResetBrickEffect);
  // The palette texture (slot 48) is freed and loaded again from
  // MapInfo().PaletteStream, with its colour key when transparent.
  VRL_SERVICE(void(), ReloadPaletteTexture);
  // Effect engines: a wall mark (colour $AABBGGRR), a sprite (image slot,
  // life ms, x, y, alpha, layer, colour), a smoke puff, rising smoke, rings,
  // one particle (kind, x, y, dx, dy), the gibs of a burst corpse and of a
  // player, and the four rising puffs of a spawn flash.
  VRL_SERVICE(void(uint32_t colour, double x, double y), FxWallMark);
  VRL_SERVICE(void(int image, uint32_t life_ms, double x, double y, int alpha, int layer, uint32_t colour), FxSprite);
  VRL_SERVICE(void(double x, double y), FxSmokePuff);
  VRL_SERVICE(void(double x, double y), FxRisingSmoke);
  VRL_SERVICE(void(double x, double y), FxRings);
  VRL_SERVICE(void(int kind, double x, double y, double dx, double dy), FxParticle);
  VRL_SERVICE(void(double x, double y), FxCorpseGibs);
  VRL_SERVICE(void(const Tplayer& player), FxPlayerGibs);
  VRL_SERVICE(void(double x, double y), SpawnPuffs);
  // Trails and sprite effects of the ended match are dropped.
  VRL_SERVICE(void(), ClearEffects);
  // Drawing: one call of a world object (combat.h WorldDrawCall); a corpse
  // with its owner's die sheet at alpha 0..255; a rail trail.
  VRL_SERVICE(void(const WorldDrawCall& call), DrawWorldImage);
  VRL_SERVICE(void(const TMonoSprite& corpse, const Tplayer& owner, int alpha), DrawCorpse);
  VRL_SERVICE(void(TMonoSprite& rail), DrawRailTrail);
  // Camera and view: centre on the followed player; the match start leaves
  // the menu and puts the view at 0, 0; a restart takes the statistics down
  // and shows name labels in warm-up.
  VRL_SERVICE(void(), CenterCamera);
  VRL_SERVICE(void(), MatchViewReset);
  VRL_SERVICE(void(), MapRestarted);
  // The frame timer's rate.
  VRL_SERVICE(void(int frames_per_second), SetTimerRate);
};
WorldToFrameTable& WorldToFrame();

struct WorldToConsoleTable {
  static constexpr const char* kTableName = "WorldToConsole";
  // Runs one console line; the quiet form prints nothing and keeps no
  // history.
  VRL_SERVICE(void(const std::string& line), Execute);
  VRL_SERVICE(void(const std::string& line), ExecuteQuiet);
  // Ending the game (the rules refused the map) and restarting the match
  // (a finished trick arena run, a server's match without a next map): the
  // console's operations, run quietly.
  VRL_SERVICE(void(), EndGame);
  VRL_SERVICE(void(), RestartMatch);
};
WorldToConsoleTable& WorldToConsole();

struct WorldToMenuTable {
  static constexpr const char* kTableName = "WorldToMenu";
  // The message box (MessageBoxState, console_print.h) asks for its page and
  // the fade.
  VRL_SERVICE(void(), ShowMessageBox);
};
WorldToMenuTable& WorldToMenu();

// Runs one console line through the console, echoed or quiet; the frame
// uses these too, as the console sits above it.
void ConsoleExecute(const std::string& line);
void ConsoleExecuteQuiet(const std::string& line);
void PlaySoundAt(int sound, double x, double y);

// Tests: every table and every port back to empty.
void ResetWorldServices();

}  // namespace vrl
